#pragma once

#include "numeric/X87Engine.h"

namespace numeric {

// The machine's own x87 unit (x86 and x86_64 only).
class HardwareX87Engine final : public X87Engine {
 public:
  std::string_view Name() const override { return "hardware"; }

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
};

}  // namespace numeric
