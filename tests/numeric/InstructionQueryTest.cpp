// x87_instruction, the table the unit runs by, as an emulator reads it:
// a few instructions of each kind by what the processor's manuals say of
// them, and the header's own table of memory operands against it.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "x87/x87.h"

namespace {

struct Known {
  std::uint16_t opcode;
  const char* mnemonic;
  int kind, flags, operands, generation, format, access, bytes;
};

constexpr int kMem = X87_OPERANDS_MEMORY, kNone = X87_OPERANDS_NONE;

TEST(InstructionQuery, TellsWhatEachKindOfInstructionIs) {
  const Known known[] = {
      {0x0C1, "fadd", X87_KIND_WAITING, 0, X87_OPERANDS_ST0_STI, X87_GENERATION_8087, 0, 0, 0},
      {0x4E9, "fsub", X87_KIND_WAITING, 0, X87_OPERANDS_STI_ST0, X87_GENERATION_8087, 0, 0, 0},
      {0x206, "fiadd", X87_KIND_WAITING, 0, kMem, X87_GENERATION_8087, X87_MEMORY_INT32, X87_READS, 4},
      {0x1FE, "fsin", X87_KIND_WAITING, X87_TRANSCENDENTAL, kNone, X87_GENERATION_387, 0, 0, 0},
      {0x1F5, "fprem1", X87_KIND_WAITING, 0, kNone, X87_GENERATION_387, 0, 0, 0},
      {0x2C8, "fcmove", X87_KIND_WAITING, X87_READS_EFLAGS, X87_OPERANDS_ST0_STI, X87_GENERATION_P6, 0,
       0, 0},
      {0x7F1, "fcomip", X87_KIND_WAITING, X87_WRITES_EFLAGS, X87_OPERANDS_ST0_STI, X87_GENERATION_P6, 0,
       0, 0},
      {0x30E, "fisttp", X87_KIND_WAITING, 0, kMem, X87_GENERATION_SSE3, X87_MEMORY_INT32, X87_WRITES, 4},
      {0x126, "fldenv", X87_KIND_WAITING, X87_KEEPS_OPCODE | X87_NO_EXCEPTIONS, kMem, X87_GENERATION_8087,
       X87_MEMORY_ENVIRONMENT, X87_READS, 28},
      {0x536, "fnsave", X87_KIND_NO_WAIT, X87_KEEPS_OPCODE | X87_NO_EXCEPTIONS, kMem, X87_GENERATION_8087, X87_MEMORY_STATE,
       X87_WRITES, 108},
      {0x3E3, "fninit", X87_KIND_NO_WAIT, X87_KEEPS_OPCODE | X87_NO_EXCEPTIONS, kNone, X87_GENERATION_8087, 0, 0, 0},
      {0x7E0, "fnstsw", X87_KIND_NO_WAIT, X87_KEEPS_OPCODE | X87_NO_EXCEPTIONS, X87_OPERANDS_AX, X87_GENERATION_8087,
       X87_MEMORY_STATUS_WORD, X87_WRITES, 2},
      {0x726, "fbld", X87_KIND_WAITING, 0, kMem, X87_GENERATION_8087, X87_MEMORY_BCD, X87_READS, 10},
      {0x10E, "(bad)", X87_KIND_UNDEFINED, 0, kMem, 0, 0, 0, 0},  // D9 /1
      {0x1E2, "(bad)", X87_KIND_UNDEFINED, 0, kNone, 0, 0, 0, 0},
  };
  for (const Known& k : known) {
    const x87_instruction_info* info = x87_instruction(k.opcode);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->mnemonic, k.mnemonic) << std::hex << k.opcode;
    EXPECT_EQ(info->kind, k.kind) << k.mnemonic;
    EXPECT_EQ(info->flags, k.flags) << k.mnemonic;
    EXPECT_EQ(info->operands, k.operands) << k.mnemonic;
    EXPECT_EQ(info->generation, k.generation) << k.mnemonic;
    EXPECT_EQ(info->memory_format, k.format) << k.mnemonic;
    EXPECT_EQ(info->memory_access, k.access) << k.mnemonic;
    EXPECT_EQ(info->memory_bytes, k.bytes) << k.mnemonic;
  }
  EXPECT_EQ(x87_instruction(0x800), nullptr);
}

// The operand sizes by first byte and reg field in x87_execute's comment:
// a first byte (D8 to DF) names the group, "/a-/b" or "/a" the reg fields
// and "E0" a register form, and a number the bytes of what came before it
// since the last number; those left without one have none.
std::map<std::uint16_t, int> SizesInTheHeader() {
  std::ifstream header(X87_HEADER);
  std::string line;
  bool inTable = false;
  std::map<std::uint16_t, int> sizes;
  std::vector<std::uint16_t> pending;
  unsigned group = 0;
  while (std::getline(header, line)) {
    if (line.find("The operand and its bytes, by first byte") != std::string::npos) {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    if (line.find("The environment and state images") != std::string::npos) break;
    for (char& c : line)
      if (c == ',' || c == ';' || c == ':' || c == '*') c = ' ';
    std::istringstream words(line);
    std::string w;
    while (words >> w) {
      if (w.size() == 2 && w[0] == 'D' && w[1] >= '8' && w[1] <= 'F') {
        group = static_cast<unsigned>(std::stoi(w, nullptr, 16) - 0xD8);
      } else if (w == "E0") {
        pending.push_back(static_cast<std::uint16_t>(group << 8 | 0xE0));
      } else if (w[0] == '/') {
        const int from = w[1] - '0', to = w.size() == 5 ? w[4] - '0' : from;
        for (int reg = from; reg <= to; ++reg)
          pending.push_back(static_cast<std::uint16_t>(group << 8 | reg << 3));
      } else if (std::isdigit(static_cast<unsigned char>(w[0])) != 0) {
        for (const std::uint16_t opcode : pending) sizes[opcode] = std::stoi(w);
        pending.clear();
      }
    }
  }
  for (const std::uint16_t opcode : pending) sizes[opcode] = 0;
  return sizes;
}

TEST(InstructionQuery, AgreesWithTheHeadersTableOfOperands) {
  const std::map<std::uint16_t, int> sizes = SizesInTheHeader();
  // Every memory form once, and fnstsw ax.
  ASSERT_EQ(sizes.size(), 8U * 8U + 1U) << "the table in " << X87_HEADER;
  for (const auto& [opcode, bytes] : sizes)
    EXPECT_EQ(x87_instruction(opcode)->memory_bytes, bytes)
        << std::hex << (0xD8U | opcode >> 8) << " " << (opcode & 0xFFU) << ", "
        << x87_instruction(opcode)->mnemonic;
}

}  // namespace
