#pragma once

// The loads' common cases, which raise no flag and set no C1: inline, so
// that an engine reaches them with no test of its series.
#include <bit>
#include <cstdint>

#include "x87/Extended80.h"
#include "x87/X87Engine.h"

namespace x87::model {

inline ExtendedResult LoadInt32(std::int32_t n) { return {Extended80::FromInt32(n)}; }
inline ExtendedResult LoadInt16(std::int16_t n) { return {Extended80::FromInt32(n)}; }

// Every int64 fits the 64-bit significand exactly.
inline ExtendedResult LoadInt64(std::int64_t n) {
  if (n == 0) return {};
  const std::uint16_t sign = n < 0 ? Extended80::kSignBit : 0;
  const std::uint64_t magnitude =
      n < 0 ? 0U - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  const int shift = std::countl_zero(magnitude);
  return {Extended80::FromBits(static_cast<std::uint16_t>(sign | (Extended80::kBias + 63 - shift)),
                               magnitude << shift)};
}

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

}  // namespace x87::model
