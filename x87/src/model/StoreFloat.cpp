// Stores to the float and double formats: one rounding by the rounding
// control to the smaller significand and exponent range, tininess after
// rounding as for every x87 result.
#include "model/Arithmetic.h"
#include "model/Operand.h"
#include "model/Rounding.h"

namespace x87::model {
namespace {

struct BinaryFormat {
  int fractionBits;  // the stored fraction, without the hidden bit
  int exponentBits;

  constexpr int Bias() const { return (1 << (exponentBits - 1)) - 1; }
  constexpr std::uint64_t SignBit() const { return 1ULL << (fractionBits + exponentBits); }
  constexpr std::uint64_t ExponentField(int biased) const {
    return static_cast<std::uint64_t>(biased) << fractionBits;
  }
  constexpr std::uint64_t AllOnesExponent() const { return ExponentField((1 << exponentBits) - 1); }
  constexpr std::uint64_t QuietBit() const { return 1ULL << (fractionBits - 1); }
};

// The significand's bits above its lowest `drop` (1 to 63), the increment
// (0 or 1) the rounding adds to them, and the bits dropped. Whole words, so
// that the compiler keeps each in a register of its own.
struct Dropped {
  std::uint64_t kept;
  std::uint64_t increment;
  std::uint64_t below;
};
[[gnu::always_inline]] inline Dropped Drop(std::uint64_t significand, int drop, bool negative,
                                           RoundingControl rounding) {
  const std::uint64_t below = significand & ((1ULL << drop) - 1);
  const std::uint64_t kept = significand >> drop;
  const bool up = RoundsUp(rounding, negative, ((below >> (drop - 1)) & 1U) != 0,
                           (below & ((1ULL << (drop - 1)) - 1)) != 0, (kept & 1U) != 0);
  return {kept, static_cast<std::uint64_t>(up), below};
}

// Every class but the normals: zeros and infinities as they are, a NaN
// quieted with its payload's top bits, an unsupported encoding invalid, and
// a denormal (or pseudo-denormal), far below either format's smallest
// denormal, underflowing to zero or to that denormal.
[[gnu::noinline]] StoreResult StoreNotNormal(Extended80 x, BinaryFormat format,
                                             RoundingControl rounding) {
  const Operand ux = Classify(x);
  const std::uint64_t sign = ux.sign ? format.SignBit() : 0;
  const std::uint64_t infinity = format.AllOnesExponent();
  switch (ux.kind) {
    case OperandClass::Unsupported:
      return {format.SignBit() | infinity | format.QuietBit(), X87Flag::Invalid};
    case OperandClass::SignallingNaN:
    case OperandClass::QuietNaN: {
      // The payload's top bits, below the integer bit, quieted.
      const std::uint64_t fraction = (x.significand << 1) >> (64 - format.fractionBits);
      return {sign | infinity | format.QuietBit() | fraction,
              ux.kind == OperandClass::SignallingNaN ? X87Flags(X87Flag::Invalid) : X87Flags()};
    }
    case OperandClass::Infinity:
      return {sign | infinity, {}};
    case OperandClass::Zero:
      return {sign, {}};
    case OperandClass::Denormal:
    case OperandClass::Normal:  // never here: the stores take normals themselves
      break;
  }
  const bool away = RoundsAway(rounding, ux.sign);
  return {sign | static_cast<std::uint64_t>(away),
          X87Flags(X87Flag::Underflow) | X87Flag::Precision, away};
}

// A normal past either end of the format's range, decided at once: from
// twice the largest power of two up it overflows, below the smallest
// denormal it underflows to zero or to that denormal, and in the binades
// between those and the format's normals it is a denormal, inexact meaning
// underflow but where it rounds to the smallest normal. Every other class
// apart.
template <int fractionBits, int exponentBits>
[[gnu::noinline]] StoreResult StoreOutOfRange(Extended80 x, int exponent, bool negative,
                                              RoundingControl rounding) {
  constexpr BinaryFormat format{fractionBits, exponentBits};
  constexpr int bias = format.Bias();
  const std::uint64_t sign = negative ? format.SignBit() : 0;
  const X87Flags tinyInexact = X87Flags(X87Flag::Underflow) | X87Flag::Precision;
  const bool away = RoundsAway(rounding, negative);
  if (!IsNormal(x)) return StoreNotNormal(x, format, rounding);
  if (exponent > bias) {
    const X87Flags flags = X87Flags(X87Flag::Overflow) | X87Flag::Precision;
    if (OverflowsToInfinity(negative, rounding))
      return {sign | format.AllOnesExponent(), flags, true};
    return {
        sign | (format.AllOnesExponent() - format.ExponentField(1)) | (format.QuietBit() * 2 - 1),
        flags, false};
  }
  if (exponent < -bias - fractionBits) {
    return {sign | static_cast<std::uint64_t>(away), tinyInexact, away};
  }
  if (exponent == -bias - fractionBits) {
    // From half the smallest denormal up to it: never exact; to nearest, up
    // but for the half itself, which goes to the even zero.
    const bool up =
        rounding == RoundingControl::NearestEven ? x.significand != Extended80::kIntegerBit : away;
    return {sign | static_cast<std::uint64_t>(up), tinyInexact, up};
  }
  // A denormal, in units of the smallest one; a carry makes the smallest
  // normal. In the binade just below the normals, a value that rounds to the
  // format's precision at the smallest normal is not tiny.
  const Dropped denormal = Drop(x.significand, 63 - fractionBits + 1 - bias - exponent, negative,
                                rounding);  // dropping up to 63 bits
  const std::uint64_t magnitude = denormal.kept + denormal.increment;
  constexpr std::uint64_t allOnes = (1ULL << (fractionBits + 1)) - 1;
  const Dropped normal = Drop(x.significand, 63 - fractionBits, negative, rounding);
  const bool reachesNormal = exponent == -bias && normal.kept == allOnes && normal.increment != 0;
  return {sign | magnitude,
          FlagIf(denormal.below != 0, X87Flag::Precision) |
              FlagIf(denormal.below != 0 && !reachesNormal, X87Flag::Underflow),
          magnitude != denormal.kept};
}

// A normal whose exponent lies inside the format's normal range, the common
// case: it rounds to a normal of the format with no underflow, and overflows
// only in the top binade, when the rounding carries out of it to the
// infinity's encoding. One shift and an increment, chosen without branching
// on the data.
template <int fractionBits, int exponentBits>
constexpr bool InsideRange(Extended80 x) {
  constexpr int bias = BinaryFormat{fractionBits, exponentBits}.Bias();
  const int exponent = x.BiasedExponent() - Extended80::kBias;
  return IsNormal(x) && exponent >= 1 - bias && exponent <= bias;
}
template <int fractionBits, int exponentBits>
[[gnu::always_inline]] inline StoreResult Store(Extended80 x, RoundingControl rounding) {
  constexpr BinaryFormat format{fractionBits, exponentBits};
  constexpr int bias = format.Bias();
  const int exponent = x.BiasedExponent() - Extended80::kBias;
  const bool negative = x.Negative();
  // The hidden bit and the fraction kept.
  const Dropped rounded = Drop(x.significand, 63 - fractionBits, negative, rounding);
  // A carry out of the fraction moves into the exponent field, as it should;
  // C1 is read back from the sum, so that the increment stays an addition
  // rather than a branch.
  const std::uint64_t base =
      (static_cast<std::uint64_t>(exponent + bias - 1) << fractionBits) + rounded.kept;
  const std::uint64_t magnitude = base + rounded.increment;
  return {(negative ? format.SignBit() : 0) | magnitude,
          FlagIf(rounded.below != 0, X87Flag::Precision) |
              FlagIf(magnitude >= format.AllOnesExponent(), X87Flag::Overflow),
          magnitude != base};
}

}  // namespace

// Each store tests for its common case itself and calls the rest from here:
// called from inside the inlined fast path, it would cost that path a frame
// and a reassembly of its result.
StoreResult StoreFloat(Extended80 x, ControlWord word) {
  if (!InsideRange<23, 8>(x)) [[unlikely]]
    return StoreOutOfRange<23, 8>(x, x.BiasedExponent() - Extended80::kBias, x.Negative(),
                                  word.Rounding());
  return Store<23, 8>(x, word.Rounding());
}

StoreResult StoreDouble(Extended80 x, ControlWord word) {
  if (!InsideRange<52, 11>(x)) [[unlikely]]
    return StoreOutOfRange<52, 11>(x, x.BiasedExponent() - Extended80::kBias, x.Negative(),
                                   word.Rounding());
  return Store<52, 11>(x, word.Rounding());
}

}  // namespace x87::model
