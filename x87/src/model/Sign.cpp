// The sign instructions touch the sign bit alone, whatever the encoding.
#include "model/Arithmetic.h"

namespace x87::model {

ExtendedResult Absolute(Extended80 x) {
  return {Extended80::FromBits(x.signExponent & Extended80::kMaxExponentField, x.significand), {}};
}

ExtendedResult ChangeSign(Extended80 x) {
  return {Extended80::FromBits(static_cast<std::uint16_t>(x.signExponent ^ Extended80::kSignBit),
                               x.significand),
          {}};
}

}  // namespace x87::model
