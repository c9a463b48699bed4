// A unit of an older processor: the instructions newer than its generation
// are #UD on it (X87_UNDEFINED), nothing changed, on the model (decoding
// and running in one, or decoded first) and on the host's unit alike; the
// call's arguments come before, #MF after; and the generation stays the
// unit's through fninit, frstor and the image loads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/SameState.h"
#include "x87/x87.h"
#if defined(X87_HOST_UNIT)
#include "x87/x87_host_unit.h"
#endif

namespace {

using Execute = int (*)(x87_state*, uint16_t, void*, uint32_t*);

int DecodedRun(x87_state* s, uint16_t opcode, void* memory, uint32_t* eflags) {
  x87_decoded d;
  const int decoded = x87_decode(opcode, X87_MODE_PROTECTED_32, &d);
  return decoded != X87_OK ? decoded : x87_run(s, &d, memory, eflags, nullptr);
}

struct Unit {
  const char* name;
  Execute execute;
};

std::vector<Unit> Units() {
  std::vector<Unit> units = {{"model", x87_execute}, {"decoded", DecodedRun}};
#if defined(X87_HOST_UNIT)
  units.push_back({"hardware", x87_hw_execute});
#endif
  return units;
}

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

// fld1 and fldpi on a unit of `generation`, every byte of the struct set
// so that an unchanged state is unchanged byte for byte.
x87_state OneAndPi(int generation, std::uint16_t control = 0x037F, std::uint16_t raised = 0) {
  x87_state s;
  std::memset(&s, 0xA5, sizeof s);
  EXPECT_EQ(x87_init_generation(&s, generation), X87_OK);
  EXPECT_EQ(x87_execute(&s, 0x1E8, nullptr, nullptr), X87_OK);
  EXPECT_EQ(x87_execute(&s, 0x1EB, nullptr, nullptr), X87_OK);
  s.control = control;
  s.status = static_cast<std::uint16_t>(s.status | raised);
  return s;
}

const std::set<std::string> kP6 = {"fcmovb",  "fcmove",  "fcmovbe",  "fcmovu",
                                   "fcmovnb", "fcmovne", "fcmovnbe", "fcmovnu",
                                   "fcomi",   "fcomip",  "fucomi",   "fucomip"};

// Every opcode on a unit of each generation against the newest: those
// refused are exactly the named instructions', each refusal leaving the
// state, the operand and EFLAGS as they were.
TEST(UnitGeneration, EachGenerationLacksExactlyTheNewerInstructions) {
  std::set<std::string> upToPentium = kP6;
  upToPentium.insert("fisttp");
  const struct {
    int generation;
    const char* what;
    std::set<std::string> lacks;
  } generations[] = {
      {X87_GENERATION_387, "387", upToPentium},
      {X87_GENERATION_486, "486: nothing new in the x87", upToPentium},
      {X87_GENERATION_PENTIUM, "Pentium: nothing new in the x87", upToPentium},
      {X87_GENERATION_P6, "P6", {"fisttp"}},
      {X87_GENERATION_SSE3, "SSE3", {}},
  };
  for (const Unit& unit : Units())
    for (const auto& g : generations) {
      SCOPED_TRACE(std::string(unit.name) + ", " + g.what);
      const x87_state before = OneAndPi(g.generation);
      std::set<std::string> refused;
      for (unsigned opcode = 0; opcode < 0x800; ++opcode) {
        const auto op = static_cast<std::uint16_t>(opcode);
        std::uint8_t memory[128], newestMemory[128];
        std::memset(memory, 0x5A, sizeof memory);
        std::memcpy(newestMemory, memory, sizeof memory);
        std::uint32_t eflags = 0x8D5, newestEflags = eflags;
        x87_state s = before, newest = OneAndPi(X87_GENERATION_SSE3);
        const int result = unit.execute(&s, op, memory, &eflags);
        const int onNewest = unit.execute(&newest, op, newestMemory, &newestEflags);
        if (result == onNewest) continue;
        ASSERT_EQ(result, X87_UNDEFINED) << Hex(opcode);
        refused.insert(x87_instruction(op)->mnemonic);
        EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0) << Hex(opcode) << ": state changed";
        for (const std::uint8_t byte : memory) EXPECT_EQ(byte, 0x5A) << Hex(opcode);
        EXPECT_EQ(eflags, 0x8D5U) << Hex(opcode);
      }
      EXPECT_EQ(refused, g.lacks);
    }
}

// The order of the checks: the call's arguments, then #UD, then #MF, as
// the processor takes #UD before #MF.
TEST(UnitGeneration, UndefinedComesAfterTheArgumentsAndBeforeAFault) {
  const struct {
    std::uint16_t opcode;
    bool memory, eflags;  // whether given
    int result;
    const char* what;
  } cases[] = {
      {0x3F1, true, true, X87_UNDEFINED, "fcomi"},
      {0x7E9, true, true, X87_UNDEFINED, "fucomip"},
      {0x2C9, true, true, X87_UNDEFINED, "fcmove"},
      {0x30E, true, true, X87_UNDEFINED, "fisttp m32"},
      {0x1D1, true, true, X87_UNDEFINED, "D9 D1, no instruction on any"},
      {0x10E, true, true, X87_UNDEFINED, "D9 /1, no instruction on any"},
      {0x3F1, true, false, X87_BAD_ARGUMENT, "fcomi, EFLAGS NULL"},
      {0x2C9, true, false, X87_BAD_ARGUMENT, "fcmove, EFLAGS NULL"},
      {0x30E, false, true, X87_BAD_ARGUMENT, "fisttp m32, memory NULL"},
      {0x10E, false, true, X87_BAD_ARGUMENT, "D9 /1, memory NULL"},
      {0x1E8, true, true, X87_FAULT, "fld1, which the Pentium has"},
      {0x3E2, true, true, X87_OK, "fnclex, which does not wait"},
  };
  for (const Unit& unit : Units())
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(unit.name) + ", " + c.what);
      const x87_state before = OneAndPi(X87_GENERATION_PENTIUM, 0x037B, 0x0004);  // ZE pending
      x87_state s = before;
      std::uint8_t memory[128] = {};
      std::uint32_t eflags = 0;
      EXPECT_EQ(
          unit.execute(&s, c.opcode, c.memory ? memory : nullptr, c.eflags ? &eflags : nullptr),
          c.result);
      if (c.result != X87_OK) {
        EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
      }
    }
}

// The 8087's and 287's controls run on every later unit as the no-wait
// nothing they became there: no change but none refused, an exception
// pending or not.
TEST(UnitGeneration, TheOldControlsDoNothingOnLaterUnits) {
  for (const Unit& unit : Units())
    for (const int generation : {X87_GENERATION_387, X87_GENERATION_PENTIUM, X87_GENERATION_SSE3})
      for (const std::uint16_t opcode : {0x3E0, 0x3E1, 0x3E4}) {  // fneni, fndisi, fnsetpm
        SCOPED_TRACE(std::string(unit.name) + " " + Hex(opcode) + ", generation " +
                     std::to_string(generation));
        // ZE pending, ES and B set as the processor sets them.
        const x87_state before = OneAndPi(generation, 0x037B, 0x8084);
        x87_state s = before;
        EXPECT_EQ(unit.execute(&s, opcode, nullptr, nullptr), X87_OK);
        EXPECT_TRUE(SameState(s, before));
      }
}

TEST(UnitGeneration, InitialisingForAGeneration) {
  const struct {
    int generation;
    int result;
  } cases[] = {
      {X87_GENERATION_387, X87_OK},
      {X87_GENERATION_486, X87_OK},
      {X87_GENERATION_PENTIUM, X87_OK},
      {X87_GENERATION_P6, X87_OK},
      {X87_GENERATION_SSE3, X87_OK},
      {X87_GENERATION_8087, X87_UNSUPPORTED},
      {X87_GENERATION_287, X87_UNSUPPORTED},
      {0, X87_BAD_ARGUMENT},
      {8, X87_BAD_ARGUMENT},
      {-1, X87_BAD_ARGUMENT},
      {256 + X87_GENERATION_P6, X87_BAD_ARGUMENT},
  };
  x87_state newest;
  std::memset(&newest, 0xA5, sizeof newest);
  x87_init(&newest);
  EXPECT_EQ(newest.generation, X87_GENERATION_SSE3) << "x87_init gives the newest";
  for (const auto& c : cases) {
    SCOPED_TRACE("generation " + std::to_string(c.generation));
    x87_state s, before;
    std::memset(&s, 0xA5, sizeof s);
    before = s;
    EXPECT_EQ(x87_init_generation(&s, c.generation), c.result);
    if (c.result != X87_OK) {
      EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0) << "refused, yet changed";
      continue;
    }
    EXPECT_EQ(s.generation, c.generation);
    s.generation = newest.generation;
    EXPECT_EQ(std::memcmp(&s, &newest, sizeof s), 0) << "not x87_init's state otherwise";
  }
}

// fninit, frstor, fldenv and fnsave as instructions, and the image load,
// leave the unit the Pentium it was: fcomi stays #UD after each.
TEST(UnitGeneration, TheGenerationOutlivesInitialisationAndImages) {
  const x87_state newest = OneAndPi(X87_GENERATION_SSE3);
  std::uint8_t image[108];
  x87_state_to_fsave(&newest, image);
  const struct {
    std::uint16_t opcode;
    const char* what;
  } cases[] = {{0x3E3, "fninit"}, {0x526, "frstor"}, {0x126, "fldenv"}, {0x536, "fnsave"}};
  for (const Unit& unit : Units())
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(unit.name) + ", " + c.what);
      x87_state s = OneAndPi(X87_GENERATION_PENTIUM);
      std::uint8_t memory[108];
      std::memcpy(memory, image, sizeof image);
      ASSERT_EQ(unit.execute(&s, c.opcode, memory, nullptr), X87_OK);
      EXPECT_EQ(s.generation, X87_GENERATION_PENTIUM);
      std::uint32_t eflags = 0;
      EXPECT_EQ(unit.execute(&s, 0x3F1, nullptr, &eflags), X87_UNDEFINED);
    }
  x87_state loaded = OneAndPi(X87_GENERATION_P6);
  x87_state_from_fsave(&loaded, image);
  EXPECT_EQ(loaded.generation, X87_GENERATION_P6) << "x87_state_from_fsave";
}

// A state whose generation is none the unit runs is the caller's mistake,
// refused before anything; 0, a zeroed state's, is the newest.
TEST(UnitGeneration, AStateOfNoGenerationIsRefused) {
  for (const Unit& unit : Units()) {
    for (const int generation : {X87_GENERATION_8087, X87_GENERATION_287, 8, 255}) {
      SCOPED_TRACE(std::string(unit.name) + ", generation " + std::to_string(generation));
      x87_state before = OneAndPi(X87_GENERATION_SSE3);
      before.generation = static_cast<std::uint8_t>(generation);
      x87_state s = before;
      EXPECT_EQ(unit.execute(&s, 0x1E8, nullptr, nullptr), X87_BAD_ARGUMENT);
      EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    }
    SCOPED_TRACE(std::string(unit.name) + ", generation 0");
    x87_state s = OneAndPi(X87_GENERATION_SSE3);
    s.generation = 0;
    std::uint8_t memory[4] = {};
    EXPECT_EQ(unit.execute(&s, 0x30E, memory, nullptr), X87_OK) << "fisttp m32";
  }
}

// The README's table of the instructions each generation adds, read as a
// reader reads it: the mnemonics in a row (what is in brackets aside) are
// that generation's, and every instruction no row names is the 8087's.
TEST(UnitGeneration, TheReadmeDatesEveryInstructionAsTheTableDoes) {
  const std::map<std::string, int> kNames = {
      {"`X87_GENERATION_8087`", X87_GENERATION_8087},
      {"`X87_GENERATION_287`", X87_GENERATION_287},
      {"`X87_GENERATION_387`", X87_GENERATION_387},
      {"`X87_GENERATION_486`", X87_GENERATION_486},
      {"`X87_GENERATION_PENTIUM`", X87_GENERATION_PENTIUM},
      {"`X87_GENERATION_P6`", X87_GENERATION_P6},
      {"`X87_GENERATION_SSE3`", X87_GENERATION_SSE3},
  };
  std::ifstream readme(X87_README);
  ASSERT_TRUE(readme) << X87_README;
  std::map<std::string, int> dated;
  std::set<int> rows;
  bool inTable = false;
  for (std::string line; std::getline(readme, line);) {
    if (line == "| generation | the x87 instructions it adds |") {
      inTable = true;
      continue;
    }
    if (!inTable || line.rfind("|---", 0) == 0) continue;
    if (line.empty() || line[0] != '|') break;
    const std::size_t split = line.find(" | ");
    ASSERT_NE(split, std::string::npos) << line;
    const auto name = kNames.find(line.substr(2, split - 2));
    ASSERT_NE(name, kNames.end()) << line;
    rows.insert(name->second);
    std::string added;
    int depth = 0;
    for (const char c : line.substr(split + 3)) {
      depth += c == '(' ? 1 : c == ')' ? -1 : 0;
      if (depth == 0 && c != ')') added += c == ',' || c == ';' ? ' ' : c;
    }
    std::istringstream words(added);
    for (std::string w; words >> w;)
      if (w[0] == 'f' &&
          w.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") == std::string::npos)
        dated[w] = name->second;
  }
  EXPECT_EQ(rows.size(), kNames.size()) << "a row for each generation";
  for (unsigned opcode = 0; opcode < 0x800; ++opcode) {
    const x87_instruction_info* info = x87_instruction(static_cast<std::uint16_t>(opcode));
    if (info->kind == X87_KIND_UNDEFINED) continue;
    const auto row = dated.find(info->mnemonic);
    EXPECT_EQ(info->generation, row == dated.end() ? X87_GENERATION_8087 : row->second)
        << Hex(opcode) << " " << info->mnemonic;
  }
}

}  // namespace
