#pragma once

#include "numeric/X87Engine.h"

namespace numeric {

// An exact software model of the x87, in integer arithmetic only; it runs on
// any processor and gives the hardware's results and flags bit for bit.
class ModelX87Engine final : public X87Engine {
 public:
  std::string_view Name() const override { return "model"; }

  void Reset() override { controlWord_ = ControlWord(ControlWord::kPowerOn); }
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

 private:
  ControlWord controlWord_{ControlWord::kPowerOn};
};

}  // namespace numeric
