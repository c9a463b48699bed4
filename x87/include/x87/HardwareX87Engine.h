#pragma once

#include <string>

#include "x87/X87Engine.h"

namespace x87 {

// The machine's own x87 unit (x86 and x86_64 only).
class HardwareX87Engine final : public X87Engine {
 public:
  std::string_view Name() const override { return "hardware"; }
  // The processor whose unit this is, as CPUID names it: vendor, family,
  // model, stepping and brand.
  static std::string Processor();

  void OpenSeries(SeriesFlags flags) const override;
  void CloseSeries() const override;
  X87Flags AccumulatedFlags() const override;

  void Reset() override;
  ControlWord CurrentControlWord() const override;
  void LoadControlWord(ControlWord word) override;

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
  // Before an operation: its working word loaded, the bracket opened. In a
  // series, the word is most often in the unit already.
  void Enter(ControlWord word) const;
  // After it: the status word as the series reports it (0 where flags
  // accumulate: they stay in the unit, unread), the bracket closed.
  std::uint16_t Leave() const;
  // The same for an operation that stored the status word for its codes.
  X87Flags Leave(std::uint16_t status) const;

  // The unit's setup across a series. Each thread has its own x87 state, and
  // so its own of this, shared by every engine object on the thread: a word
  // loaded through one is never a working word another takes as loaded.
  struct Series {
    int depth = 0;
    bool accumulates = false;
    std::uint16_t standing = 0;  // the word a series, or a lone operation, restores
    // The working word in the unit; 0 (never a working word) outside a
    // series and before its first operation.
    std::uint16_t work = 0;
  };
  static thread_local Series series_;
};

}  // namespace x87
