#pragma once

#include "x87/X87Engine.h"

namespace x87 {

// An exact software model of the x87, in integer arithmetic only; it runs on
// any processor and gives the hardware's results and flags bit for bit.
class ModelX87Engine final : public X87Engine {
 public:
  std::string_view Name() const override { return "model"; }

  void OpenSeries(SeriesFlags flags) const override;
  void CloseSeries() const override;
  X87Flags AccumulatedFlags() const override {
    return series_.accumulates ? series_.accumulated : X87Flags();
  }

  void Reset() override;
  // Reads back as the hardware does: reserved bit 6 set, bits 13-15 clear.
  ControlWord CurrentControlWord() const override {
    return ControlWord(static_cast<std::uint16_t>(
        (controlWord_.Bits() & ControlWord::kDefinedFields) | ControlWord::kReservedReadsSet));
  }
  void LoadControlWord(ControlWord word) override { controlWord_ = word; }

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
  // What `operation` gives for `args`, its flags as reported (defined where
  // the wrappers are).
  template <class Operation, class... Args>
  auto Reported(Operation operation, Args... args) const;
  template <class Operation, class... Args>
  auto Accumulated(Operation operation, Args... args) const;
  // The same, out of line: the other path of a wrapper that has its common
  // case inline.
  template <class Operation, class... Args>
  auto ReportedOutOfLine(Operation operation, Args... args) const;
  // A result computed inline, its flags as reported.
  template <class Result>
  Result Kept(Result result) const;

  struct Series {
    int depth = 0;
    bool accumulates = false;
    X87Flags accumulated;
  };
  ControlWord controlWord_{ControlWord::kPowerOn};
  mutable Series series_;
};

}  // namespace x87
