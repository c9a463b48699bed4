#pragma once

// The loads' common cases, which raise no flag and set no C1: inline, so
// that an engine reaches them with no test of its series.
#include <bit>
#include <cstdint>

#include "model/Rounding.h"
#include "x87/Extended80.h"
#include "x87/X87Engine.h"

namespace x87::model {

// Every int64 fits the 64-bit significand exactly: its magnitude by masks,
// the place of its leading one its exponent, one shift. Zero takes no
// branch of its own: among other integers it would be a coin toss.
inline ExtendedResult LoadInt64(std::int64_t n) {
  const auto bits = static_cast<std::uint64_t>(n);
  const std::uint64_t negative = 0U - (bits >> 63);
  const std::uint64_t magnitude = (bits ^ negative) - negative;
  const int top = 63 - std::countl_zero(magnitude | 1U);  // the leading one's place
  const unsigned exponent = magnitude != 0U ? Extended80::kBias + static_cast<unsigned>(top) : 0U;
  const auto field = static_cast<unsigned>(bits >> 48 & Extended80::kSignBit) | exponent;
  return {Extended80::FromBits(static_cast<std::uint16_t>(field), magnitude << (63 - top))};
}
inline ExtendedResult LoadInt32(std::int32_t n) { return LoadInt64(n); }
inline ExtendedResult LoadInt16(std::int16_t n) { return LoadInt64(n); }

constexpr bool IsNormalDouble(std::uint64_t bits) {
  return (static_cast<unsigned>(bits >> 52) & 0x7FFU) - 1U < 0x7FEU;
}
constexpr bool IsNormalFloat(std::uint32_t bits) { return ((bits >> 23) & 0xFFU) - 1U < 0xFEU; }

// A normal double: rebiased, its integer bit made explicit.
inline ExtendedResult LoadNormalDouble(std::uint64_t bits) {
  const auto field = static_cast<unsigned>(bits >> 52) & 0x7FFU;
  return {Extended80::FromBits(
      static_cast<std::uint16_t>((bits >> 63) << 15 | (field - 1023 + Extended80::kBias)),
      Extended80::kIntegerBit | bits << 11)};
}

// A normal float, not widened through the double: one rebias and one shift.
inline ExtendedResult LoadNormalFloat(std::uint32_t bits) {
  const std::uint32_t field = (bits >> 23) & 0xFF;
  return {Extended80::FromBits(
      static_cast<std::uint16_t>((bits >> 31) << 15 | (field - 127 + Extended80::kBias)),
      Extended80::kIntegerBit | static_cast<std::uint64_t>(bits & 0x7FFFFF) << 40)};
}

// Every float and double that is not normal: zeros, denormals, infinities
// and NaNs (Load.cpp).
ExtendedResult LoadFloatNotNormal(std::uint32_t bits);
ExtendedResult LoadDoubleNotNormal(std::uint64_t bits);

}  // namespace x87::model
