#pragma once

// The integer stores' common cases, inline so that an engine's wrapper
// reaches them with no call; the general cases are in StoreInteger.cpp.
#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>

#include "model/Arithmetic.h"
#include "model/Operand.h"
#include "model/Rounding.h"

namespace x87::model {

// The stored bits of a magnitude that fits or, where it does not, the
// integer indefinite, with their flags: chosen without a branch, as
// out-of-range values are common. A narrow magnitude is below 2^63.
template <int bits>
[[gnu::always_inline]] inline StoreResult Signed(std::uint64_t magnitude, bool negative,
                                                 bool inexact, bool up) {
  constexpr std::uint64_t signBit = 1ULL << (bits - 1);
  constexpr std::uint64_t mask = bits == 64 ? ~0ULL : (1ULL << bits) - 1;
  std::uint64_t stored = 0;
  bool fits = false;
  if constexpr (bits < 64) {
    // A narrow magnitude (below 2^63) signed in 64 bits fits where its
    // narrow sign extension is itself.
    using Narrow = std::conditional_t<bits == 16, std::int16_t, std::int32_t>;
    const auto value = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
    fits = value == static_cast<Narrow>(value);
    stored = static_cast<std::uint64_t>(value) & mask;
  } else {
    // All ones for a negative value.
    const std::uint64_t minus = Where(negative);
    fits = magnitude <= signBit - 1 - minus;
    stored = (magnitude ^ minus) - minus;
  }
  return {fits ? stored : signBit,
          FlagIf(fits & inexact, X87Flag::Precision) | FlagIf(!fits, X87Flag::Invalid),
          static_cast<bool>(fits & up)};
}

// A normal stored to 16 or 32 bits, rounded: every value in range lies below
// 2^31, so the significand shifted to 12 fraction bits, the last of them
// sticky, carries the whole rounding in one word: an increment by the
// rounding control and the sign, and a shift. Shifts stop at 1 and at 63:
// from 2^50 up the magnitude is out of range either way, and below 2^-12 a
// sticky bit alone decides.
inline constexpr int kNarrowFraction = 12;
// The increments, looked up by rounding control and sign rather than
// branched on (the sign is a coin toss to a branch predictor): to nearest,
// half a unit less the least bit, the kept part's last bit then making a tie
// go to even; away from zero, a unit less the least bit.
inline constexpr std::array<std::uint16_t, 8> kNarrowIncrements = {
    0x7FF, 0x7FF,  // to nearest
    0,     0xFFF,  // down: away from zero for a negative value
    0xFFF, 0,      // up: away from zero for a positive one
    0,     0};     // toward zero
template <int bits>
[[gnu::always_inline]] inline StoreResult StoreNarrow(Extended80 x, RoundingControl rounding) {
  constexpr std::uint64_t kFractionMask = (1ULL << kNarrowFraction) - 1;
  const int exponent = x.BiasedExponent() - Extended80::kBias;
  const bool negative = x.Negative();
  const auto shift = static_cast<unsigned>(std::clamp(63 - kNarrowFraction - exponent, 1, 63));
  const std::uint64_t lost = x.significand << (64 - shift);
  const std::uint64_t scaled = x.significand >> shift | static_cast<std::uint64_t>(lost != 0);
  const std::uint64_t fraction = scaled & kFractionMask;
  const std::uint64_t kept = scaled >> kNarrowFraction;
  // The increment added to the fraction alone carries into the unit when
  // the rounding goes up.
  const std::uint64_t up =
      (fraction +
       kNarrowIncrements[static_cast<unsigned>(rounding) * 2 + static_cast<unsigned>(negative)] +
       ((rounding == RoundingControl::NearestEven) & kept & 1U)) >>
      kNarrowFraction;
  return Signed<bits>(kept + up, negative, fraction != 0, up != 0);
}

// The common case: a normal whose integer part fits, whatever its sign,
// below 1 too (a coin toss among values near 1 if it were a branch). One
// shift keeps the integer, another the bits lost.
template <int bits>
constexpr bool TruncatesInRange(Extended80 x) {
  // The exponent's range excludes every class but the normals already.
  const unsigned field = x.BiasedExponent();
  return ((x.significand >> 63) != 0) & (field - 1U < Extended80::kBias + bits - 2U);
}
template <int bits>
[[gnu::always_inline]] inline StoreResult StoreTruncated(Extended80 x) {
  const int exponent = x.BiasedExponent() - Extended80::kBias;
  constexpr std::uint64_t mask = bits == 64 ? ~0ULL : (1ULL << bits) - 1;
  // Below 1 every bit is lost; from 1 up, 63 - exponent of them: inexact
  // where the integer shifted back is not the significand (below 1, where
  // the integer is 0, it never is).
  const int shift = (63 - exponent) & 63;
  const std::uint64_t magnitude = (x.significand >> shift) & ~Where(exponent < 0);
  const std::uint64_t value = x.Negative() ? 0 - magnitude : magnitude;
  return {value & mask, FlagIf((magnitude << shift) != x.significand, X87Flag::Precision), false};
}

}  // namespace x87::model
