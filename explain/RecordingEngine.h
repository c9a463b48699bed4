#pragma once

#include <cstdint>
#include <vector>

#include "x87/Operations.h"
#include "x87/X87Engine.h"

namespace explain {

// In the unit's own terms: its values, words, flags and engines.
using namespace x87;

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

  ExtendedResult LoadInt32(std::int32_t n, ControlWord word) const override;
  ExtendedResult LoadDouble(std::uint64_t bits, ControlWord word) const override;
  ExtendedResult Add(Extended80 a, Extended80 b, ControlWord word) const override;
  ExtendedResult Subtract(Extended80 a, Extended80 b, ControlWord word) const override;
  ExtendedResult Multiply(Extended80 a, Extended80 b, ControlWord word) const override;
  ExtendedResult Divide(Extended80 a, Extended80 b, ControlWord word) const override;
  ComparisonResult Compare(Extended80 a, Extended80 b, ControlWord word) const override;
  ExtendedResult RoundToIntegral(Extended80 x, ControlWord word) const override;
  Int64Result StoreInt64(Extended80 x, ControlWord word) const override;
  ExtendedResult LoadFloat(std::uint32_t bits, ControlWord word) const override;
  ExtendedResult LoadInt16(std::int16_t n, ControlWord word) const override;
  ExtendedResult LoadInt64(std::int64_t n, ControlWord word) const override;
  ExtendedResult SquareRoot(Extended80 x, ControlWord word) const override;
  StoreResult StoreFloat(Extended80 x, ControlWord word) const override;
  StoreResult StoreDouble(Extended80 x, ControlWord word) const override;
  StoreResult StoreInt16(Extended80 x, ControlWord word) const override;
  StoreResult StoreInt32(Extended80 x, ControlWord word) const override;
  StoreResult StoreTruncatedInt16(Extended80 x, ControlWord word) const override;
  StoreResult StoreTruncatedInt32(Extended80 x, ControlWord word) const override;
  StoreResult StoreTruncatedInt64(Extended80 x, ControlWord word) const override;
  ComparisonResult UnorderedCompare(Extended80 a, Extended80 b, ControlWord word) const override;
  RemainderResult PartialRemainder(Extended80 a, Extended80 b, ControlWord word) const override;
  RemainderResult IeeePartialRemainder(Extended80 a, Extended80 b, ControlWord word) const override;
  ExtendedResult Scale(Extended80 a, Extended80 b, ControlWord word) const override;
  ExtractResult Extract(Extended80 x, ControlWord word) const override;
  ExtendedResult Absolute(Extended80 x, ControlWord word) const override;
  ExtendedResult ChangeSign(Extended80 x, ControlWord word) const override;
  ExamineResult Examine(Extended80 x, ControlWord word) const override;

 private:
  static EngineStep Asked(Op op, ControlWord word, Extended80 a, Extended80 b);
  ExtendedResult Record(Op op, ControlWord word, Extended80 a, Extended80 b, std::uint64_t raw,
                        ExtendedResult result) const;
  StoreResult RecordStore(Op op, ControlWord word, Extended80 x, StoreResult result) const;
  ComparisonResult RecordComparison(Op op, ControlWord word, Extended80 a, Extended80 b,
                                    ComparisonResult result) const;
  RemainderResult RecordRemainder(Op op, ControlWord word, Extended80 a, Extended80 b,
                                  RemainderResult result) const;

  X87Engine& inner_;
  mutable std::vector<EngineStep> steps_;
};

}  // namespace explain
