#include "conformance/ExecutorJob.h"

#include <cstring>

namespace conformance {
namespace {

constexpr char kJobMagic[] = "X87-JOB1", kResultMagic[] = "X87-RES1";
constexpr std::size_t kImage = 0, kInstruction = 108, kEflags = 110, kOutcome = 112, kMemory = 128;
constexpr std::uint32_t kArithmeticFlags = 0x8D5;  // CF PF AF ZF SF OF
constexpr std::size_t kRegisters32 = 28, kRegisters16 = 14, kRegisterBytes = 80;

void Put16(std::uint8_t* at, unsigned value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}
unsigned Get16(const std::uint8_t* at) { return at[0] | static_cast<unsigned>(at[1]) << 8; }
void Put32(std::uint8_t* at, std::uint32_t value) {
  Put16(at, value & 0xFFFFU);
  Put16(at + 2, value >> 16);
}
std::uint32_t Get32(const std::uint8_t* at) {
  return Get16(at) | std::uint32_t{Get16(at + 2)} << 16;
}

// An environment operand of the case's, protected mode's 28-byte image
// (CW, SW, TW, the pointers, FOP at 18), field for field in real mode's
// 14-byte one (CW, SW, TW, IP, FOP at 8, DP), the registers after it where
// `registers`; and back. The operand keeps the case's own bytes (its
// reserved bits, its tags as given), which a load into a state would not:
// an executor's handling of them is part of what it is judged on. The
// pointers are the executor's, 0 here.
void To16(const std::uint8_t* from, std::uint8_t* to, bool registers) {
  std::memset(to, 0, kRegisters16);
  Put16(to, Get16(from));
  Put16(to + 2, Get16(from + 4));
  Put16(to + 4, Get16(from + 8));
  Put16(to + 8, Get16(from + 18) & 0x7FFU);
  if (registers) std::memcpy(to + kRegisters16, from + kRegisters32, kRegisterBytes);
}
// The reserved halves of CW, SW, TW and the data selector as fnsave fills them.
void To32(const std::uint8_t* from, std::uint8_t* to, bool registers) {
  std::memset(to, 0, kRegisters32);
  for (const std::size_t reserved : {2, 6, 10, 26}) Put16(to + reserved, 0xFFFF);
  Put16(to, Get16(from));
  Put16(to + 4, Get16(from + 2));
  Put16(to + 8, Get16(from + 4));
  Put16(to + 18, Get16(from + 8) & 0x7FFU);
  if (registers) std::memcpy(to + kRegisters32, from + kRegisters16, kRegisterBytes);
}

int ModeOf(SaveImage image) {
  return image == SaveImage::Real94 ? X87_MODE_REAL_16 : X87_MODE_PROTECTED_32;
}

// What moves an environment or a whole state through memory: fldenv and
// fnstenv (D9 /4, /6), frstor and fnsave (DD /4, /6).
enum class Moves { Nothing, Environment, State };
Moves MovesOf(std::uint16_t opcode, unsigned reg) {
  const unsigned group = (opcode >> 8) & 7U, modrm = opcode & 0xFFU;
  if (modrm >= 0xC0 || ((modrm >> 3) & 7U) != reg) return Moves::Nothing;
  return group == 1 ? Moves::Environment : group == 5 ? Moves::State : Moves::Nothing;
}

}  // namespace

std::string JobRecord(const ExecutorInput& input, SaveImage image) {
  std::uint8_t record[kJobRecordBytes] = {};
  x87_state_to_fsave_mode(&input.state, ModeOf(image), record + kImage);
  const unsigned modrm = input.opcode & 0xFFU;
  record[kInstruction] = static_cast<std::uint8_t>(0xD8U | ((input.opcode >> 8) & 7U));
  record[kInstruction + 1] =
      static_cast<std::uint8_t>(modrm >= 0xC0 ? modrm : (modrm & 0x38U) | 0x06U);
  Put16(record + kEflags, input.eflags & kArithmeticFlags);
  if (!input.memory.empty()) {
    std::memcpy(record + kMemory, input.memory.data(), input.memory.size());
    const Moves loads = MovesOf(input.opcode, 4);
    if (image == SaveImage::Real94 && loads != Moves::Nothing)
      To16(input.memory.data(), record + kMemory, loads == Moves::State);
  }
  return {reinterpret_cast<const char*>(record), sizeof record};
}

void WriteJob(std::ostream& out, const std::vector<ExecutorInput>& job, SaveImage image) {
  std::uint8_t header[kJobHeaderBytes] = {};
  std::memcpy(header, kJobMagic, 8);
  Put32(header + 8, static_cast<std::uint32_t>(job.size()));
  Put32(header + 12, kJobRecordBytes);
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  for (const ExecutorInput& input : job) out << JobRecord(input, image);
}

std::vector<ExecutorOutput> ReadResults(std::istream& in, const std::vector<ExecutorInput>& job,
                                        SaveImage image) {
  std::uint8_t header[kJobHeaderBytes] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header))
    throw ExecutorError("the results end before their 16-byte header");
  if (std::memcmp(header, kResultMagic, 8) != 0)
    throw ExecutorError("the results do not start X87-RES1");
  if (Get32(header + 12) != kJobRecordBytes)
    throw ExecutorError("the results' records are " + std::to_string(Get32(header + 12)) +
                        " bytes, not " + std::to_string(kJobRecordBytes));
  if (Get32(header + 8) != job.size())
    throw ExecutorError("the results count " + std::to_string(Get32(header + 8)) +
                        " records, the job " + std::to_string(job.size()));
  std::vector<ExecutorOutput> outputs;
  for (const ExecutorInput& input : job) {
    const std::string where = "results record " + std::to_string(outputs.size() + 1);
    std::uint8_t record[kJobRecordBytes];
    if (!in.read(reinterpret_cast<char*>(record), sizeof record))
      throw ExecutorError("the results end at " + where + " of " + std::to_string(job.size()));
    const std::string sent = JobRecord(input, image);
    if (std::memcmp(record + kInstruction, sent.data() + kInstruction, 2) != 0)
      throw ExecutorError(where + " holds another instruction than the job's");
    ExecutorOutput out;
    switch (record[kOutcome]) {
      case 0:
        out.result = X87_OK;
        break;
      case 1:
        out.result = X87_FAULT;
        break;
      case 2:
        out.result = X87_UNDEFINED;
        break;
      case 3:
        out.result = X87_UNSUPPORTED;
        out.exception = record[kOutcome + 1];
        break;
      default:
        throw ExecutorError(where + ": outcome " + std::to_string(record[kOutcome]) +
                            " is none of 0 (done), 1 (#MF), 2 (#UD), 3 (another exception)");
    }
    x87_state_from_fsave_mode(&out.state, ModeOf(image), record + kImage);
    out.eflags = Get16(record + kEflags) & kArithmeticFlags;
    out.memory.assign(record + kMemory, record + kMemory + input.memory.size());
    // What a 16-bit load read is in its own format: the caller's operand,
    // which it only reads, stands.
    if (image == SaveImage::Real94 && MovesOf(input.opcode, 4) != Moves::Nothing)
      out.memory = input.memory;
    const Moves stores = MovesOf(input.opcode, 6);
    if (stores != Moves::Nothing) {
      // The pointers a stored environment holds are the executor's: 0, as
      // the model writes them.
      if (image == SaveImage::Real94)
        To32(record + kMemory, out.memory.data(), stores == Moves::State);
      for (std::size_t i = 12; i < 26; ++i)
        if (i < 18 || i >= 20) out.memory[i] = 0;
    }
    outputs.push_back(std::move(out));
  }
  return outputs;
}

}  // namespace conformance
