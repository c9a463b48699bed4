// The job and results an executor exchanges: written and read back through
// an executor of the test's own, in either save image; results that cannot
// be the job's are refused, naming why.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "conformance/ExecutorJob.h"
#include "conformance/StateCase.h"

namespace {

using conformance::ExecutorInput;
using conformance::ExecutorOutput;
using conformance::SaveImage;

// Turns a state into its 108-byte fsave image, a 28-byte environment and eight 10-byte registers.
// The tests compare these bytes rather than x87_state itself, so a difference shows only if the
// image has a place for it.
std::vector<std::uint8_t> Image(const x87_state& s) {
  std::vector<std::uint8_t> image(108);
  x87_state_to_fsave(&s, image.data());
  return image;
}

// Three registers in use under TOP 5, flags and condition codes raised,
// FOP set: every field of the image has something in it.
x87_state StateA() {
  x87_state s = conformance::ZeroState();
  s.control = 0x0A7F;
  // TOP is bits 11 to 13: (0x2A21 >> 11) & 7 = 5, so register 5 is st. The low bits 0x21 raise
  // invalid and inexact, both masked by the control word, so nothing is pending.
  s.status = 0x2A21 | 0x0200;
  // Two bits per register, register 0 lowest: bits 10 to 15 clear put registers 5, 6 and 7 in use,
  // and the ones below mark 0 to 4 empty.
  s.tag = 0x03FF;
  s.last_opcode = 0x5A3;
  s.registers[5] = {0xC90FDAA22168C235, 0x4000};
  s.registers[6] = {0x8000000000000001, 0x0001};
  s.registers[7] = {0xC000000000000000, 0xFFFF};
  return s;
}
x87_state StateB() {
  x87_state s = conformance::ZeroState();
  s.control = 0x037F;
  // TOP 7 with no flags, and only register 7 in use, so that B differs from A in each field a load
  // has to replace.
  s.status = 0x3800;
  s.tag = 0x3FFF;
  s.last_opcode = 0x0C9;
  s.registers[7] = {0x8000000000000000, 0x3FFF};
  return s;
}

// frstor then fnsave give back the image in the record; fnsave and fnstenv
// write it, or its environment, to the operand in the executor's own
// format, frstor and fldenv take it from there.
std::string Execute(std::string job, SaveImage image) {
  // Job and results share one layout, so a job becomes results by changing the second half of its
  // 8-byte mark. Bytes 0 to 3 stay "X87-".
  std::memcpy(job.data() + 4, "RES1", 4);
  // The eight registers take 80 bytes in both images. Only the environment before them differs: 14
  // + 80 = 94, 28 + 80 = 108.
  const std::size_t environment = image == SaveImage::Real94 ? 14 : 28,
                    whole = image == SaveImage::Real94 ? 94 : 108;
  for (std::size_t at = conformance::kJobHeaderBytes; at < job.size();
       at += conformance::kJobRecordBytes) {
    char* record = job.data() + at;
    // A record holds the state image from byte 0, the two instruction bytes at 108 and 109, and
    // the operand from 128. Opcode 0x536 lies there as DD 36: its top three bits added to D8, then
    // the ModRM byte.
    const auto first = static_cast<std::uint8_t>(record[108]);
    const auto modrm = static_cast<std::uint8_t>(record[109]);
    const unsigned reg = (modrm >> 3) & 7U;
    // ModRM from C0 up names a register, so there is no operand to copy. Of the memory forms only
    // D9 and DD hold the four instructions acted on; the rest, such as fld m80 (DB 2D), leave the
    // record as written.
    if (modrm >= 0xC0 || (first != 0xD9 && first != 0xDD)) continue;
    const std::size_t bytes = first == 0xD9 ? environment : whole;
    if (reg == 6) std::memcpy(record + 128, record, bytes);
    // For fldenv only the environment's bytes are copied, so the register bytes after it stay
    // those of the job's state.
    if (reg == 4) std::memcpy(record, record + 128, bytes);
  }
  return job;
}

// Sizes the operand to what the opcode addresses: a shorter one is filled with zeros, and an
// instruction without an operand gets an empty one. EFLAGS 0x8D5 sets all six arithmetic flags, so
// losing one shows.
ExecutorInput Input(std::uint16_t opcode, const x87_state& s,
                    std::vector<std::uint8_t> memory = {}) {
  memory.resize(static_cast<std::size_t>(conformance::OperandBytes(opcode)));
  return {s, opcode, memory, 0x8D5};
}

// The job goes to ReadResults as well, which checks the results against it, so both calls must get
// the same job and image.
std::vector<ExecutorOutput> RoundTrip(const std::vector<ExecutorInput>& job, SaveImage image) {
  std::ostringstream written;
  conformance::WriteJob(written, job, image);
  std::istringstream results(Execute(written.str(), image));
  return conformance::ReadResults(results, job, image);
}

TEST(ExecutorJob, RoundTripsInEitherImage) {
  const x87_state a = StateA(), b = StateB();
  const std::vector<std::uint8_t> imageA = Image(a), imageB = Image(b);
  // fldenv here: B's environment over A's image, its registers as they lie.
  std::vector<std::uint8_t> environmentB = imageA;
  std::memcpy(environmentB.data(), imageB.data(), 28);
  x87_state loaded{};
  // An fsave image lists registers from st down the stack, not by number. Under B's TOP of 7, A's
  // first value therefore lands in register 7 instead of 5, and the expected image has to be made
  // from the state so loaded.
  x87_state_from_fsave(&loaded, environmentB.data());
  const struct {
    const char* name;
    ExecutorInput input;
    std::vector<std::uint8_t> state;   // the image after
    std::vector<std::uint8_t> memory;  // the operand after
  } cases[] = {
      {"fadd st, st(1) keeps the state", Input(0x0C1, a), imageA, {}},
      {"fld m80 from an operand of its own addressing",
       Input(0x32D, a, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
       imageA,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"fnsave writes the state", Input(0x536, a), imageA, imageA},
      {"fnstenv writes the environment", Input(0x136, a), imageA,
       std::vector<std::uint8_t>(imageA.begin(), imageA.begin() + 28)},
      {"frstor loads a state", Input(0x526, a, imageB), imageB, imageB},
      {"fldenv loads an environment",
       Input(0x126, a, std::vector<std::uint8_t>(imageB.begin(), imageB.begin() + 28)),
       Image(loaded), std::vector<std::uint8_t>(imageB.begin(), imageB.begin() + 28)},
  };
  std::vector<ExecutorInput> job;
  for (const auto& c : cases) job.push_back(c.input);
  // The expected bytes are in the 108-byte form for both images, so with Real94 the reader must
  // also bring the 14-byte environments and 94-byte states in operands back to the wide form.
  for (const SaveImage image : {SaveImage::Protected108, SaveImage::Real94}) {
    const std::vector<ExecutorOutput> outputs = RoundTrip(job, image);
    ASSERT_EQ(outputs.size(), job.size());
    for (std::size_t i = 0; i < job.size(); ++i) {
      SCOPED_TRACE(std::string(cases[i].name) +
                   (image == SaveImage::Real94 ? " (94 bytes)" : " (108 bytes)"));
      EXPECT_EQ(outputs[i].result, X87_OK);
      EXPECT_EQ(Image(outputs[i].state), cases[i].state);
      // An empty expected operand stands for one left as the job gave it.
      EXPECT_EQ(outputs[i].memory, cases[i].memory.empty() ? job[i].memory : cases[i].memory);
      EXPECT_EQ(outputs[i].eflags, 0x8D5U);
    }
  }
}

TEST(ExecutorJob, OutcomesAreTheUnitsResults) {
  const std::vector<ExecutorInput> job(4, Input(0x0C1, StateA()));
  std::ostringstream written;
  conformance::WriteJob(written, job, SaveImage::Protected108);
  std::string results = Execute(written.str(), SaveImage::Protected108);
  // Byte 112 of a record is its outcome and 113 the exception or signal number, after a 16-byte
  // header and 256 bytes per earlier record: for i = 2, 16 + 512 + 112 = 640.
  for (int i = 0; i < 4; ++i) results[16 + 256 * i + 112] = static_cast<char>(i);
  results[16 + 256 * 3 + 113] = 11;  // a signal the executor took: SIGSEGV
  std::istringstream in(results);
  const std::vector<ExecutorOutput> outputs =
      conformance::ReadResults(in, job, SaveImage::Protected108);
  EXPECT_EQ(outputs[0].result, X87_OK);
  EXPECT_EQ(outputs[1].result, X87_FAULT);
  EXPECT_EQ(outputs[2].result, X87_UNDEFINED);
  EXPECT_EQ(outputs[2].exception, 0);
  EXPECT_EQ(outputs[3].result, X87_UNSUPPORTED);
  EXPECT_EQ(outputs[3].exception, 11);
}

TEST(ExecutorJob, ResultsNotTheJobsAreRefused) {
  const std::vector<ExecutorInput> job(2, Input(0x0C1, StateA()));
  std::ostringstream written;
  conformance::WriteJob(written, job, SaveImage::Protected108);
  const std::string good = Execute(written.str(), SaveImage::Protected108);
  // Each entry spoils one thing in results otherwise accepted; the first is the job itself, never
  // executed. The cut at 16 + 256 + 100 = 372 ends inside the second record. The record size
  // 0x0080 needs its length of 2 given, as its zero byte would end the string.
  const struct {
    std::string results;
    const char* why;
  } cases[] = {
      {written.str(), "do not start X87-RES1"},
      {good.substr(0, 10), "before their 16-byte header"},
      {good.substr(0, 16 + 256 + 100), "end at results record 2 of 2"},
      {std::string(good).replace(8, 1, "\x03"), "count 3 records, the job 2"},
      {std::string(good).replace(12, 2, "\x80\x00", 2), "records are 128 bytes"},
      {std::string(good).replace(16 + 256 + 109, 1, "\xC2"), "record 2 holds another instruction"},
      {std::string(good).replace(16 + 112, 1, "\x09"), "record 1: outcome 9"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.results);
    try {
      conformance::ReadResults(in, job, SaveImage::Protected108);
      ADD_FAILURE() << "accepted, expected: " << c.why;
    } catch (const conformance::ExecutorError& error) {
      // Matching part of the message shows that the intended check refused the results, not an
      // earlier one.
      EXPECT_NE(std::string(error.what()).find(c.why), std::string::npos) << error.what();
    }
  }
}

}  // namespace
