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

  X87_VALUE_OPERATIONS(X87_ENGINE_OVERRIDE)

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
