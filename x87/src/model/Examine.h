#pragma once

// The class of an encoding as examine reports it, tested field by field as
// Classify tells them apart, without normalising a denormal. Pseudo-denormals
// are reported as denormals; examine raises nothing. Inline, so that the
// engine and the C interface each reach it with no call.
#include "x87/X87Engine.h"

namespace x87::model {

constexpr ExamineResult Examine(Extended80 x) {
  const int field = x.BiasedExponent();
  const bool integerBit = (x.significand & Extended80::kIntegerBit) != 0;
  ValueClass kind = ValueClass::Normal;
  if (field == 0) {
    kind = x.significand == 0 ? ValueClass::Zero : ValueClass::Denormal;
  } else if (!integerBit) {
    kind = ValueClass::Unsupported;
  } else if (field == Extended80::kMaxExponentField) {
    kind = (x.significand << 1) == 0 ? ValueClass::Infinity : ValueClass::NaN;
  }
  return {kind, x.Negative(), {}};
}

}  // namespace x87::model
