/*
 * Rounds exact binary magnitudes and packs them as extended values. RoundAndPack drives the rest:
 * ShiftAndRound cuts the significand to the wanted width, then the resulting exponent selects
 * overflow, a normal result or a second rounding on the denormal grid. Flags are added to the
 * caller's set, so those already raised survive.
 */
#include "numeric/model/Rounding.h"

#include "numeric/model/Operand.h"

namespace numeric::model {

int SignificandBits(PrecisionControl precision) {
  switch (precision) {
    case PrecisionControl::Single24:
      return 24;
    case PrecisionControl::Double53:
      return 53;
    case PrecisionControl::Extended64:
      break;
  }
  return 64;
}

Shifted ShiftAndRound(Uint128 magnitude, bool sticky, int shift, bool negative,
                      RoundingControl rounding) {
  if (shift <= 0) return {magnitude, sticky};
  const Uint128 kept = magnitude.ShiftRight(shift);
  // The round bit is worth half a unit of the kept part, and `below` tells whether anything lies
  // under it. Shifting binary 1011 by 2 keeps 10 with both set, so 2.75 goes to 3; 1010 is a tie,
  // and the even 2 stays.
  const bool roundBit = shift <= 128 && magnitude.Bit(shift - 1);
  const bool below = sticky || !(magnitude & Uint128::LowMask(shift - 1)).IsZero();
  const bool inexact = roundBit || below;
  bool up = false;
  switch (rounding) {
    case RoundingControl::NearestEven:
      up = roundBit && (below || kept.Bit(0));
      break;
    case RoundingControl::Down:
      up = negative && inexact;
      break;
    case RoundingControl::Up:
      up = !negative && inexact;
      break;
    case RoundingControl::TowardZero:
      break;
  }
  return {up ? kept + Uint128{0, 1} : kept, inexact};
}

namespace {

Extended80 Pack(bool negative, int field, std::uint64_t significand) {
  return Extended80::FromBits(
      static_cast<std::uint16_t>((negative ? Extended80::kSignBit : 0) | field), significand);
}

Extended80 Overflowed(bool negative, int bits, RoundingControl rounding) {
  const bool toInfinity = rounding == RoundingControl::NearestEven ||
                          (rounding == RoundingControl::Up && !negative) ||
                          (rounding == RoundingControl::Down && negative);
  if (toInfinity) return Infinity(negative);
  // The largest finite exponent field, with the top `bits` bits set: for 24 bits the significand
  // is 0xFFFFFF0000000000.
  return Pack(negative, 0x7FFE, ~0ULL << (64 - bits));
}

}  // namespace

Extended80 RoundAndPack(bool negative, int exponent, Uint128 significand, bool sticky, int bits,
                        RoundingControl rounding, X87Flags& flags) {
  // First with the exponent unbounded: that decides overflow and tininess.
  Shifted rounded = ShiftAndRound(significand, sticky, 128 - bits, negative, rounding);
  int resultExponent = exponent;
  // Rounding up all ones carries into bit `bits`. With 64 bits that is 2^64, whose low word is
  // zero, so it must be halved before `lo` is used.
  if (rounded.kept.Bit(bits)) {
    rounded.kept = rounded.kept.ShiftRight(1);
    ++resultExponent;
  }
  if (resultExponent > kMaxExponent) {
    flags = flags | X87Flag::Overflow | X87Flag::Precision;
    return Overflowed(negative, bits, rounding);
  }
  if (resultExponent >= kMinExponent) {
    if (rounded.inexact) flags = flags | X87Flag::Precision;
    return Pack(negative, resultExponent + Extended80::kBias, rounded.kept.lo << (64 - bits));
  }

  // Tiny: round the exact value again, now to the grid a denormal has: the
  // last place of a `bits`-bit significand at the smallest normal exponent,
  // 2^(kMinExponent + 1 - bits), that is 2^(-16381 - bits).
  const int shift = 127 - (exponent - (kMinExponent + 1) + bits);
  // Starts from the unrounded significand, since rounding the first result again would round
  // twice. With 64 bits and exponent -16383 the shift is 65, one place more than for a normal.
  const Shifted tiny = ShiftAndRound(significand, sticky, shift, negative, rounding);
  // A tiny result that is exact raises neither flag.
  if (tiny.inexact) flags = flags | X87Flag::Underflow | X87Flag::Precision;
  const std::uint64_t packed = tiny.kept.lo << (64 - bits);
  // Rounding up to 2^-16382 gives the smallest normal.
  return Pack(negative, (packed & Extended80::kIntegerBit) != 0 ? 1 : 0, packed);
}

}  // namespace numeric::model
