#pragma once

#include <cstdint>
#include <string>

#include "conformance/StateCase.h"
#include "conformance/ZeroState.h"
#include "x87/X87Engine.h"
#include "x87/x87.h"

namespace conformance {

// An engine whose every operation is one instruction of a whole unit, run
// from a state holding its operands: ST(0) = a and ST(1) = b, a memory
// operand for the loads and stores, the case's control word with every
// exception masked; the result is read from the state after (ST(0), the
// operand written, the status word's flags and condition codes). So a
// unit that only runs instructions (an executor on another machine, say)
// answers the value cases too.
class UnitInstructionEngine final : public x87::X87Engine {
 public:
  UnitInstructionEngine(std::string name, UnitExecute unit) : name_(std::move(name)), unit_(unit) {}

  std::string_view Name() const override { return name_; }
  UnitExecute Unit() const { return unit_; }

  void OpenSeries(x87::SeriesFlags flags) const override;
  void CloseSeries() const override;
  x87::X87Flags AccumulatedFlags() const override;
  void Reset() override { standing_ = x87::ControlWord(x87::ControlWord::kPowerOn); }
  x87::ControlWord CurrentControlWord() const override { return standing_; }
  void LoadControlWord(x87::ControlWord word) override { standing_ = word; }

  // Every value operation of the list, in the unit's own types.
  using Extended80 = x87::Extended80;
  using ControlWord = x87::ControlWord;
  using ExtendedResult = x87::ExtendedResult;
  using Int64Result = x87::Int64Result;
  using StoreResult = x87::StoreResult;
  using ComparisonResult = x87::ComparisonResult;
  using RemainderResult = x87::RemainderResult;
  using ExtractResult = x87::ExtractResult;
  using ExamineResult = x87::ExamineResult;
  using ReducedResult = x87::ReducedResult;
  using ReducedPairResult = x87::ReducedPairResult;
  X87_VALUE_OPERATIONS(X87_ENGINE_OVERRIDE)

 private:
  // The state after the instruction, and what it wrote to memory.
  struct After {
    x87_state state = ZeroState();
    std::uint64_t memory = 0;
    x87::Extended80 Top(int below = 0) const;
    // The flags it raised, none in a series that accumulates them.
    x87::X87Flags flags;
    bool C(int bit) const { return ((state.status >> bit) & 1U) != 0; }
  };
  // The instruction from ST(0) = a, ST(1) = b where given (`operands` of
  // them), the memory operand `memory`.
  After Run(std::uint16_t opcode, x87::ControlWord word, int operands, x87::Extended80 a,
            x87::Extended80 b = {}, std::uint64_t memory = 0) const;
  x87::ExtendedResult Arithmetic(std::uint16_t opcode, x87::ControlWord word, int operands,
                                 x87::Extended80 a, x87::Extended80 b = {}) const;
  x87::ExtendedResult Load(std::uint16_t opcode, x87::ControlWord word, std::uint64_t bits) const;
  x87::StoreResult Store(std::uint16_t opcode, x87::ControlWord word, x87::Extended80 x) const;
  x87::ComparisonResult Comparing(std::uint16_t opcode, x87::ControlWord word, x87::Extended80 a,
                                  x87::Extended80 b) const;
  x87::RemainderResult Remainder(std::uint16_t opcode, x87::ControlWord word, x87::Extended80 a,
                                 x87::Extended80 b) const;
  // A trigonometric instruction's result at ST(0), or below the value it
  // pushes over it (`pushes`), with C2.
  x87::ReducedResult Reduced(std::uint16_t opcode, x87::ControlWord word, x87::Extended80 x,
                             bool pushes) const;

  std::string name_;
  UnitExecute unit_;
  x87::ControlWord standing_{x87::ControlWord::kPowerOn};
  struct Series {
    int depth = 0;
    bool accumulates = false;
    x87::X87Flags accumulated;
  };
  mutable Series series_;
};

}  // namespace conformance
