#pragma once

#include <cstddef>

#include "numeric/X87Engine.h"

namespace numeric {

// The machine's own x87 unit (x86 and x86_64 only).
class HardwareX87Engine final : public X87Engine {
 public:
  std::string_view Name() const override { return "hardware"; }

  void OpenSeries(SeriesFlags flags) const override;
  void CloseSeries() const override;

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

  // The limit the engine is measured against: the bare instruction over
  // `count` operands (and second operands for the binary ones), with one
  // working word loaded for the whole batch; when `exactFlags`, each
  // instruction is followed by the status store and the flag clear that
  // per-operation flags cost. Results and flags are discarded.
  enum class Bare { Add, Subtract, Multiply, Divide, RoundToIntegral, StoreInt64 };
  static void RunBare(Bare op, const Extended80* a, const Extended80* b, std::size_t count,
                      ControlWord word, bool exactFlags);

 private:
  // Before an operation: its working word loaded, the bracket opened.
  void Enter(ControlWord word) const;
  // After it, given the status word it stored: its flags, the bracket closed.
  X87Flags Leave(std::uint16_t status) const;

  // The unit's setup across a series. One engine serves one thread, as each
  // thread has its own x87 state.
  struct Series {
    int depth = 0;
    bool perOperation = true;
    std::uint16_t standing = 0;  // the word a series, or a lone operation, restores
    std::uint16_t work = 0;      // the working word in the unit; 0 (never one) before the first
  };
  mutable Series series_;
};

}  // namespace numeric
