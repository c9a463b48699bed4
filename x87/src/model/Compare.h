#pragma once

// The ordered and unordered compares of two encodings of any class, inline
// for the C interface, which reaches them with no call; the engine calls
// them out of line (Compare.cpp), as its series test would crowd them.
#include <cstdint>

#include "model/Rounding.h"
#include "x87/X87Engine.h"

namespace x87::model {

// What a compare needs of an encoding, from its bits alone.
struct CompareKey {
  // The value's order as a signed 128-bit integer: the magnitude, its
  // exponent field (a pseudo-denormal's read as 1, the exponent it stands
  // for) above the significand, negated for a negative value; both zeros
  // are 0.
  std::uint64_t hi;
  std::uint64_t lo;
  // The classes that raise a flag or leave the operands unordered.
  bool denormal;  // pseudo-denormals too
  bool unsupported;
  bool nan;
  bool signalling;
};
[[gnu::always_inline]] inline CompareKey KeyOf(Extended80 x) {
  const unsigned field = x.BiasedExponent();
  const std::uint64_t significand = x.significand;
  const bool integerBit = (significand >> 63) != 0;
  const bool bottom = field == 0;
  const bool nan =
      (field == Extended80::kMaxExponentField) & integerBit & ((significand << 1) != 0);
  const bool denormal = bottom & (significand != 0);
  const bool unsupported = !bottom & !integerBit;
  const bool signalling = nan & ((significand >> 62 & 1U) == 0);
  const std::uint64_t magnitudeHi = field | static_cast<unsigned>(bottom & integerBit);
  // -(hi, lo) = (~hi + (lo == 0), -lo), chosen by the sign's mask.
  const std::uint64_t minus = Where(x.Negative());
  return {(magnitudeHi ^ minus) + (minus & static_cast<std::uint64_t>(significand == 0)),
          (significand ^ minus) - minus,
          denormal,
          unsupported,
          nan,
          signalling};
}

// Two encodings of any class, ordered without a branch on the data, normals
// included (a test for them would be a coin toss among mixed classes, and
// costs as much as the rest): by their keys; unordered where either is a
// NaN or unsupported. `ordered`: the ordinary compare, for which any NaN is
// invalid; the unordered one rejects only signalling NaNs (and unsupported
// encodings). An unordered outcome reports invalid alone, as the hardware
// does, even beside a denormal.
template <bool ordered>
[[gnu::always_inline]] inline ComparisonResult CompareEncodings(Extended80 a, Extended80 b) {
  const CompareKey ka = KeyOf(a), kb = KeyOf(b);
  const bool unordered = ka.nan | kb.nan | ka.unsupported | kb.unsupported;
  const bool equal = (ka.hi == kb.hi) & (ka.lo == kb.lo);
  const bool less = (static_cast<std::int64_t>(ka.hi) < static_cast<std::int64_t>(kb.hi)) |
                    ((ka.hi == kb.hi) & (ka.lo < kb.lo));
  // Less, Equal, Greater and Unordered are 0, 1, 2 and 3.
  const unsigned outcome =
      unordered ? 3U : static_cast<unsigned>(equal) | static_cast<unsigned>(!equal & !less) << 1;
  const bool invalid =
      ordered ? unordered : ka.signalling | kb.signalling | ka.unsupported | kb.unsupported;
  return {static_cast<Comparison>(outcome),
          FlagIf(invalid, X87Flag::Invalid) |
              FlagIf((ka.denormal | kb.denormal) & !unordered, X87Flag::Denormal)};
}

}  // namespace x87::model
