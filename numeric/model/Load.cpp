#include "numeric/model/Arithmetic.h"

namespace numeric::model {

ExtendedResult LoadInt32(std::int32_t n) { return {Extended80::FromInt32(n), {}}; }

ExtendedResult LoadDouble(std::uint64_t bits) {
  const std::uint64_t exponent = (bits >> 52) & 0x7FF;
  const std::uint64_t fraction = bits & 0x000FFFFFFFFFFFFFULL;
  X87Flags flags;
  // A signalling NaN (all-ones exponent, a fraction with its top bit clear)
  // is invalid to load; it arrives quieted. A quiet NaN loads silently.
  if (exponent == 0x7FF && fraction != 0 && (fraction >> 51) == 0) flags = X87Flag::Invalid;
  if (exponent == 0 && fraction != 0) flags = X87Flag::Denormal;
  return {Extended80::FromDoubleBits(bits), flags};
}

}  // namespace numeric::model
