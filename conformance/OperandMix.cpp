/*
 * Draws random cases whose operands crowd the places where rounding, range and special encodings
 * matter. NextCase picks the source that suits the operation: Next is the general mixture, Close
 * derives a second operand from the first, and NearFormat and NearInteger aim at the limits of a
 * store's target. Loads take their input as bits in raw, the other operations as extended values
 * in a and b.
 */
#include "conformance/OperandMix.h"

#include <algorithm>
#include <bit>

namespace conformance {
namespace {

constexpr std::uint64_t kTop = Extended80::kIntegerBit;

// The field is the biased exponent and has to lie in 0 to 0x7FFF, as a larger one would run into
// the sign bit.
Extended80 Make(bool negative, int field, std::uint64_t significand) {
  return Extended80::FromBits(
      static_cast<std::uint16_t>((negative ? Extended80::kSignBit : 0) | field), significand);
}

}  // namespace

Extended80 OperandMix::Uniform() {
  return Extended80::FromBits(static_cast<std::uint16_t>(Bits()), Bits());
}

// An integer (or an integer and a half) of up to 64 bits, a few units in the
// last place either side.
Extended80 OperandMix::NearInteger(bool half, int maxWidth) {
  // The width is at least 1, which keeps the shift below at 63 or less; a shift by 64 would be
  // undefined.
  const int width = 1 + static_cast<int>(Below(static_cast<unsigned>(maxWidth)));
  std::uint64_t integer = Bits() >> (64 - width);
  if (integer == 0) integer = 1;
  const int shift = std::countl_zero(integer);
  // Moves the leading one to the top: 5 has 61 leading zeros, so its significand is
  // A000000000000000 and its exponent 63 - 61 = 2.
  std::uint64_t significand = integer << shift;
  const int exponent = 63 - shift;
  // The bit below the units is worth a half and makes 5 into 5.5, B000000000000000. An integer
  // that fills all 64 bits has no room for it.
  if (half && shift > 0) significand |= 1ULL << (shift - 1);
  const auto offset = static_cast<std::int64_t>(Below(9)) - 4;
  significand += static_cast<std::uint64_t>(offset);
  // The offset of -4 to 4 can borrow or carry past the top bit. Setting the bit again keeps the
  // encoding normal, but the value moves away: 8000000000000000 less 1 becomes FFFFFFFFFFFFFFFF,
  // nearly twice the integer.
  if ((significand & kTop) == 0) significand |= kTop;
  return Make(Below(2) != 0, Extended80::kBias + exponent, significand);
}

Extended80 OperandMix::Tiny() {
  switch (Below(4)) {
    case 0:
      return Make(Below(2) != 0, 0, Bits() >> Below(64));  // denormal
    case 1:
      return Make(Below(2) != 0, 0, Bits() | kTop);  // pseudo-denormal
    case 2:
      return Make(Below(2) != 0, 1 + static_cast<int>(Below(80)), Bits() | kTop);
    default:
      return Make(Below(2) != 0, 1, kTop + Below(5));  // about the smallest normal
  }
}

Extended80 OperandMix::Huge() {
  // The field starts at 0x7FFE and goes down, since 0x7FFF would make infinities and NaNs.
  return Make(Below(2) != 0, 0x7FFE - static_cast<int>(Below(80)), Bits() | kTop);
}

Extended80 OperandMix::Special() {
  static constexpr Extended80 kSpecials[] = {
      Extended80::FromBits(0x0000, 0),                   // +0
      Extended80::FromBits(0x8000, 0),                   // -0
      Extended80::FromBits(0x7FFF, kTop),                // +infinity
      Extended80::FromBits(0xFFFF, kTop),                // -infinity
      Extended80::FromBits(0xFFFF, 0xC000000000000000),  // the indefinite
      Extended80::FromBits(0x7FFF, 0xC000000000000001),  // quiet NaN
      Extended80::FromBits(0x7FFF, 0xA000000000000000),  // signalling NaN
      Extended80::FromBits(0x7FFE, 0xFFFFFFFFFFFFFFFF),  // largest finite
      Extended80::FromBits(0x0001, kTop),                // smallest normal
      Extended80::FromBits(0x0000, 1),                   // smallest denormal
      Extended80::FromBits(0x3FFF, kTop),                // 1
      Extended80::FromBits(0x403E, kTop),                // 2^63
      Extended80::FromBits(0xC03E, kTop),                // -2^63
      Extended80::FromBits(0x4001, 0x1234567800000000),  // unnormal
      Extended80::FromBits(0x4001, 0),                   // pseudo-zero
      Extended80::FromBits(0x7FFF, 0),                   // pseudo-infinity
      Extended80::FromBits(0x7FFF, 0x4000000000000000),  // pseudo-NaN
  };
  return kSpecials[Below(std::size(kSpecials))];
}

Extended80 OperandMix::Next() {
  switch (Below(10)) {
    case 0:
    case 1:
      return Uniform();
    case 2:
    case 3:
      return NearInteger(false, 64);
    case 4:
    case 5:
      return NearInteger(true, 64);
    case 6:
      return Tiny();
    case 7:
      return Huge();
    case 8:
      return Special();
    default:
      // Moderate normal values, with exponents from -70 to 69, where two operands often overlap.
      return Make(Below(2) != 0, Extended80::kBias - 70 + static_cast<int>(Below(140)),
                  Bits() | kTop);
  }
}

// Near `to` in exponent, or in value too, so that sums cancel and carry.
Extended80 OperandMix::Close(Extended80 to) {
  const int field = to.BiasedExponent();
  switch (Below(3)) {
    case 0:
      // A shift by n leaves at least the top n bits equal to those of the other operand, so a
      // difference cancels to varying depth.
      return Make(Below(2) != 0, field, to.significand ^ (Bits() >> Below(64)));
    case 1: {
      // Moves the exponent by -70 to 69, a little more than the 64 bits of a significand, so the
      // smaller operand may overlap the larger or lie wholly below it. The clamp keeps the result
      // finite and the field out of the sign bit.
      const int shifted = field + static_cast<int>(Below(140)) - 70;
      return Make(Below(2) != 0,
                  shifted < 0        ? 0
                  : shifted > 0x7FFE ? 0x7FFE
                                     : shifted,
                  Bits() | kTop);
    }
    default:
      return Make(Below(2) != 0, field, to.significand + Below(5) - 2);
  }
}

std::uint64_t OperandMix::DoubleBits() {
  const std::uint64_t sign = static_cast<std::uint64_t>(Below(2)) << 63;
  switch (Below(6)) {
    case 0:
      return sign | (Bits() >> 12);  // denormal or zero
    case 1:
      // The shift leaves between 52 and 1 fraction bits. A fraction of zero is an infinity and any
      // other a NaN, so the short ones let infinities come up often.
      return sign | 0x7FF0000000000000ULL | (Bits() >> (12 + Below(52)));  // infinity or NaN
    case 2:
      return sign;
    default:
      return Bits();
  }
}

// About the ends of a smaller format's range (normal exponents from
// `minExponent` to `maxExponent`, `bits` significand bits): its overflow
// threshold, its smallest normal, its denormals and below, with tails that
// are halfway or just off it.
Extended80 OperandMix::NearFormat(int minExponent, int maxExponent, int bits) {
  int exponent = 0;
  switch (Below(4)) {
    case 0:
      // The highest of the three, maxExponent + 1, is already out of the format's range.
      exponent = maxExponent - 1 + static_cast<int>(Below(3));
      break;
    case 1:
      // For a float, with -126 and 24 bits, this gives -152 to -125: from below the smallest
      // denormal, 2^-149, to just above the smallest normal.
      exponent = minExponent - bits - 2 + static_cast<int>(Below(bits + 4));
      break;
    case 2:
      exponent = minExponent - 1 + static_cast<int>(Below(3));
      break;
    default:
      exponent = minExponent + static_cast<int>(Below(maxExponent - minExponent + 1));
  }
  // Bits kept at this exponent: fewer below the normal range.
  const int kept = exponent >= minExponent ? bits : std::max(0, bits - (minExponent - exponent));
  std::uint64_t significand = Bits() | kTop;
  // At exponent -130 a float keeps 24 - 4 = 20 bits, so the tail is the low 44 bits and its half
  // is bit 43. The other draws leave the tail random.
  if (kept < 64 && Below(2) == 0) {
    // With no bits kept, the mask still leaves out the integer bit, which has to stay set for a
    // normal encoding.
    const std::uint64_t tailMask = kept == 0 ? ~kTop : ~0ULL >> kept;
    const std::uint64_t half = kept == 0 ? kTop >> 1 : 1ULL << (63 - kept);
    std::uint64_t tail = 0;
    switch (Below(4)) {
      case 0:
        tail = half;
        break;
      case 1:
        tail = half + 1;
        break;
      case 2:
        tail = half - 1;
        break;
      default:
        tail = tailMask;  // rounds up into the next binade
    }
    significand = (significand & ~tailMask) | (tail & tailMask) | kTop;
  }
  const int field = exponent + Extended80::kBias;
  return Make(Below(2) != 0, field, significand);
}

std::uint32_t OperandMix::FloatBits() {
  const std::uint32_t sign = Below(2) << 31;
  const auto bits = static_cast<std::uint32_t>(Bits());
  switch (Below(6)) {
    case 0:
      return sign | (bits >> 9);  // denormal or zero
    case 1:
      return sign | 0x7F800000U | (bits >> (9 + Below(23)));  // infinity or NaN
    case 2:
      return sign;
    default:
      return bits;
  }
}

Case OperandMix::NextCase(Op op, PrecisionControl precision, RoundingControl rounding) {
  // Operands that the operation does not use stay zero, and the expected outcome stays empty.
  Case c{};
  c.op = op;
  c.precision = precision;
  c.rounding = rounding;
  switch (op) {
    case Op::FromI32: {
      static constexpr std::uint32_t kEdges[] = {0, 1, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000};
      c.raw = Below(8) == 0 ? kEdges[Below(5)] : static_cast<std::uint32_t>(Bits() >> Below(32));
      break;
    }
    case Op::FromI16:
      // Shifts above 48 leave fewer than 16 bits, so small values come up too: a shift of 60 gives
      // 0 to 15.
      c.raw = static_cast<std::uint16_t>(Bits() >> Below(64));
      break;
    case Op::FromI64: {
      static constexpr std::uint64_t kEdges[] = {0, 1, ~0ULL, 0x7FFFFFFFFFFFFFFF,
                                                 0x8000000000000000};
      c.raw = Below(8) == 0 ? kEdges[Below(5)] : Bits() >> Below(64);
      break;
    }
    case Op::FromF64:
      c.raw = DoubleBits();
      break;
    case Op::FromF32:
      c.raw = FloatBits();
      break;
    case Op::ToF32:
      c.a = Below(4) == 0 ? Next() : NearFormat(-126, 127, 24);
      break;
    case Op::ToF64:
      c.a = Below(4) == 0 ? Next() : NearFormat(-1022, 1023, 53);
      break;
    case Op::Fist16:
    case Op::Fisttp16:
      // Integers of up to 17 bits, one more than the target has, so that values out of its range
      // come up as well. The 32-bit stores use 33 likewise.
      c.a = Below(4) == 0 ? Next() : NearInteger(Below(2) != 0, 17);
      break;
    case Op::Fist32:
    case Op::Fisttp32:
      c.a = Below(4) == 0 ? Next() : NearInteger(Below(2) != 0, 33);
      break;
    case Op::Scale:
      // Powers that reach the ends of the range from anywhere in it.
      c.a = Next();
      // From the smallest denormal, 2^-16445, to the largest exponent, 16383, is 32828 steps, more
      // than 15 bits can count, hence 16.
      c.b = Below(4) == 0 ? Next() : NearInteger(Below(2) != 0, 16);
      break;
    case Op::Prem:
    case Op::Prem1:
      c.a = Next();
      c.b = Below(3) == 0 ? Next() : Close(c.a);
      if (Below(4) == 0) {
        // Exponent differences of 64 and more: the incomplete reductions.
        const int field = std::max(1, c.a.BiasedExponent() - 64 - static_cast<int>(Below(200)));
        c.b = Make(Below(2) != 0, field, Bits() | kTop);
      }
      break;
    default:
      c.a = Next();
      if (!Binary(op)) break;
      c.b = Below(2) == 0 ? Close(c.a) : Next();
      // Close derives b from a; the swap lets the derived value be either operand, which matters
      // where order does, as in a division.
      if (Below(2) == 0) std::swap(c.a, c.b);
  }
  return c;
}

}  // namespace conformance
