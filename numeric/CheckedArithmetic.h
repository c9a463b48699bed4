#pragma once

#include <cstdint>
#include <string_view>

#include "numeric/NumericFailure.h"
#include "x87/ControlWord.h"
#include "x87/Extended80.h"
#include "x87/X87Engine.h"
#include "x87/X87Series.h"

namespace numeric {

// The arithmetic steps of one operation, each run on the engine under one
// control word and turned into a failure where that word leaves a raised
// flag unmasked. The failure names the operation and the step's operands.
// The steps run as one series, each with its own flags.
class CheckedArithmetic {
 public:
  CheckedArithmetic(const X87Engine& engine, ControlWord word, std::string_view operation)
      : engine_(engine),
        series_(engine, SeriesFlags::PerOperation),
        word_(word),
        operation_(operation) {}

  Extended80 Widen(std::int32_t n) const;
  Extended80 Widen(double value) const;
  Extended80 Add(Extended80 a, Extended80 b) const;
  Extended80 Subtract(Extended80 a, Extended80 b) const;
  Extended80 Multiply(Extended80 a, Extended80 b) const;
  Extended80 Divide(Extended80 a, Extended80 b) const;
  Comparison Compare(Extended80 a, Extended80 b) const;
  Extended80 RoundToIntegral(Extended80 x) const;
  std::int64_t ConvertToInt64(Extended80 x) const;

 private:
  // Raises the failure for an unmasked flag; the step is described only then.
  template <class Describe>
  void Check(X87Flags raised, Describe describe) const {
    if (!word_.Unmasked(raised).None()) RaiseUnmasked(raised, word_, operation_, describe());
  }

  const X87Engine& engine_;
  X87Series series_;
  ControlWord word_;
  std::string_view operation_;
};

}  // namespace numeric
