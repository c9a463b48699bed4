#pragma once

#include <cstdint>
#include <vector>

#include "conformance/Operations.h"
#include "x87/X87Engine.h"

namespace explain {

// In the unit's own terms: its values, words, flags and engines.
using namespace x87;
// The operations by the names the case tables give them.
using conformance::Op;

// One call an operation made of the engine: what it asked, under which
// control word, and what came back with which flags.
struct EngineStep {
  Op op = Op::Add;
  ControlWord word{0};
  Extended80 a;
  Extended80 b;
  std::uint64_t raw = 0;  // the memory operand: the bits a load reads or a store writes
  Extended80 value;       // an extended result; the significand of an extract
  Extended80 exponent;    // the exponent of an extract
  std::int64_t integer = 0;
  Comparison comparison = Comparison::Equal;
  unsigned quotient = 0;  // of a partial remainder, with its incomplete bit
  bool incomplete = false;
  ValueClass kind = ValueClass::Zero;  // what examine reports, the sign in `negative`
  bool negative = false;
  X87Flags flags;

  friend bool operator==(const EngineStep&, const EngineStep&) = default;
};

// Passes every call through to another engine and writes each one down, so
// that the steps of an operation or a sequence can be shown or checked.
class RecordingEngine : public X87Engine {
 public:
  explicit RecordingEngine(X87Engine& inner) : inner_(inner) {}

  const std::vector<EngineStep>& Recorded() const { return steps_; }

  std::string_view Name() const override { return inner_.Name(); }
  void OpenSeries(SeriesFlags flags) const override { inner_.OpenSeries(flags); }
  void CloseSeries() const override { inner_.CloseSeries(); }
  X87Flags AccumulatedFlags() const override { return inner_.AccumulatedFlags(); }
  void Reset() override { inner_.Reset(); }
  ControlWord CurrentControlWord() const override { return inner_.CurrentControlWord(); }
  void LoadControlWord(ControlWord word) override { inner_.LoadControlWord(word); }

  X87_VALUE_OPERATIONS(X87_ENGINE_OVERRIDE)

 private:
  // Writes down the call and what came back; returns what came back.
  template <class Result>
  Result Record(Op op, ControlWord word, Extended80 a, Extended80 b, std::uint64_t raw,
                Result result) const;

  X87Engine& inner_;
  mutable std::vector<EngineStep> steps_;
};

}  // namespace explain
