#include "model/Load.h"

#include <bit>

#include "model/Arithmetic.h"

namespace x87::model {
namespace {

// A float widened exactly, as the double of the same value would be.
std::uint64_t DoubleBitsOfFloat(std::uint32_t bits) {
  const std::uint64_t sign = static_cast<std::uint64_t>(bits >> 31) << 63;
  const std::uint32_t exponent = (bits >> 23) & 0xFF;
  const std::uint64_t fraction = bits & 0x7FFFFF;
  if (exponent == 0xFF) return sign | 0x7FF0000000000000ULL | fraction << 29;
  if (exponent == 0) {
    if (fraction == 0) return sign;
    // fraction * 2^-149 as a normal double.
    const int shift = std::countl_zero(fraction) - 40;  // brings the top bit to bit 23
    const std::uint64_t normalised = (fraction << shift) & 0x7FFFFF;
    return sign | static_cast<std::uint64_t>(1023 - 126 - shift) << 52 | normalised << 29;
  }
  return sign | static_cast<std::uint64_t>(exponent - 127 + 1023) << 52 | fraction << 29;
}

}  // namespace

ExtendedResult LoadDoubleAnyClass(std::uint64_t bits) {
  const std::uint64_t exponent = (bits >> 52) & 0x7FF;
  const std::uint64_t fraction = bits & 0x000FFFFFFFFFFFFFULL;
  X87Flags flags;
  // A signalling NaN (all-ones exponent, a fraction with its top bit clear)
  // is invalid to load; it arrives quieted. A quiet NaN loads silently.
  if (exponent == 0x7FF && fraction != 0 && (fraction >> 51) == 0) flags = X87Flag::Invalid;
  if (exponent == 0 && fraction != 0) flags = X87Flag::Denormal;
  return {Extended80::FromDoubleBits(bits), flags};
}

// The same rules as for a double: a denormal float is flagged, a
// signalling NaN is invalid and arrives quieted.
ExtendedResult LoadFloatAnyClass(std::uint32_t bits) {
  const ExtendedResult widened = LoadDoubleAnyClass(DoubleBitsOfFloat(bits));
  const bool denormal = ((bits >> 23) & 0xFF) == 0 && (bits & 0x7FFFFF) != 0;
  return {widened.value(), denormal ? X87Flags(X87Flag::Denormal) : widened.flags};
}

ExtendedResult LoadDouble(std::uint64_t bits) {
  if (!IsNormalDouble(bits)) [[unlikely]]
    return LoadDoubleAnyClass(bits);
  return LoadNormalDouble(bits);
}

ExtendedResult LoadFloat(std::uint32_t bits) {
  if (!IsNormalFloat(bits)) [[unlikely]]
    return LoadFloatAnyClass(bits);
  return LoadNormalFloat(bits);
}

}  // namespace x87::model
