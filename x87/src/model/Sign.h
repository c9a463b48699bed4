#pragma once

// The sign instructions touch the sign bit alone, whatever the encoding.
// Inline, so that the engine and the C interface each reach them with no
// call.
#include "x87/X87Engine.h"

namespace x87::model {

constexpr ExtendedResult Absolute(Extended80 x) {
  return {Extended80::FromBits(x.signExponent & Extended80::kMaxExponentField, x.significand), {}};
}

constexpr ExtendedResult ChangeSign(Extended80 x) {
  return {Extended80::FromBits(static_cast<std::uint16_t>(x.signExponent ^ Extended80::kSignBit),
                               x.significand),
          {}};
}

}  // namespace x87::model
