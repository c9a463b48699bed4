// The value cases as single instructions of a whole unit, which is how an
// executor answers them: on the model's unit, every line of the shipped
// tables comes out as on the model's engine.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "conformance/TableRun.h"
#include "conformance/UnitInstructionEngine.h"
#include "x87/X87Series.h"

namespace {

int ModelUnit(x87_state* s, std::uint16_t opcode, void* memory, std::uint32_t* eflags) {
  return x87_execute(s, opcode, memory, eflags);
}

TEST(UnitInstructionEngine, AnswersTheTablesOnTheModelsUnit) {
  const conformance::UnitInstructionEngine engine("model by instruction", &ModelUnit);
  for (const char* table :
       {"boundaries", "generated", "incomplete-remainder-32-plus-mod-32", "unit-boundaries"}) {
    conformance::TableRunner runner({&engine}, {}, 1);
    std::ifstream in(std::string(CASES_DIR "/") + table + ".cases");
    ASSERT_TRUE(in) << table;
    ASSERT_TRUE(runner.Read(in, table));
    const conformance::TableRun& run = runner.Result();
    EXPECT_GT(run.cases, 0) << table;
    EXPECT_EQ(run.unreadableLines, 0) << table;
    EXPECT_EQ(run.mismatches, 0) << table << ": first "
                                 << (run.records.empty() ? "" : run.records[0].text);
  }
}

// 1/3 is inexact, 1/0 divides by zero: a series that accumulates reports
// both at its end and neither on the operations.
TEST(UnitInstructionEngine, AccumulatesFlagsInASeries) {
  const conformance::UnitInstructionEngine engine("model by instruction", &ModelUnit);
  const x87::Extended80 one = x87::Extended80::FromBits(0x3FFF, 0x8000000000000000),
                        three = x87::Extended80::FromBits(0x4000, 0xC000000000000000), zero{};
  const x87::ControlWord word(x87::ControlWord::kPowerOn);
  {
    const x87::X87Series series(engine, x87::SeriesFlags::Accumulated);
    EXPECT_TRUE(engine.Divide(one, three, word).flags.None());
    EXPECT_TRUE(engine.Divide(one, zero, word).flags.None());
    EXPECT_EQ(series.Flags(), x87::X87Flags::FromBits(0x24));
  }
  const x87::ExtendedResult third = engine.Divide(one, three, word);
  EXPECT_EQ(third.flags, x87::X87Flags::FromBits(0x20));
  EXPECT_EQ(third.value(), x87::Extended80::FromBits(0x3FFD, 0xAAAAAAAAAAAAAAAB));
  EXPECT_TRUE(third.roundedUp);
}

}  // namespace
