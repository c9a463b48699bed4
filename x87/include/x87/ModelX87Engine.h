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

  X87_VALUE_OPERATIONS(X87_ENGINE_OVERRIDE)

 private:
  // What `operation` gives for `args`, its flags as reported (defined where
  // the wrappers are).
  template <auto operation, class... Args>
  auto Reported(Args... args) const;
  template <class Operation, class... Args>
  auto Accumulated(Operation operation, Args... args) const;

  struct Series {
    int depth = 0;
    bool accumulates = false;
    X87Flags accumulated;
  };
  ControlWord controlWord_{ControlWord::kPowerOn};
  mutable Series series_;
};

}  // namespace x87
