// Stores to the float and double formats: one rounding by the rounding
// control to the smaller significand and exponent range, tininess after
// rounding as for every x87 result.
#include <array>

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

// A normal in the format's denormal binades or the half binade below them:
// a denormal, inexact meaning underflow but where it rounds to the smallest
// normal; from half the smallest denormal up to it, never exact.
template <int fractionBits, int exponentBits, Tininess tininess>
[[gnu::noinline]] StoreResult StoreTinyNormal(Extended80 x, int exponent, bool negative,
                                              RoundingControl rounding) {
  constexpr BinaryFormat format{fractionBits, exponentBits};
  constexpr int bias = format.Bias();
  const std::uint64_t sign = negative ? format.SignBit() : 0;
  if (exponent == -bias - fractionBits) {
    // To nearest, up but for the half itself, which goes to the even zero.
    const bool up = rounding == RoundingControl::NearestEven
                        ? x.significand != Extended80::kIntegerBit
                        : RoundsAway(rounding, negative);
    return {sign | static_cast<std::uint64_t>(up),
            X87Flags(X87Flag::Underflow) | X87Flag::Precision, up};
  }
  // In units of the smallest denormal; a carry makes the smallest normal. In
  // the binade just below the normals, a value that rounds to the format's
  // precision at the smallest normal is not tiny when tininess is decided
  // after rounding.
  const Dropped denormal = Drop(x.significand, 63 - fractionBits + 1 - bias - exponent, negative,
                                rounding);  // dropping up to 63 bits
  const std::uint64_t magnitude = denormal.kept + denormal.increment;
  constexpr std::uint64_t allOnes = (1ULL << (fractionBits + 1)) - 1;
  const Dropped normal = Drop(x.significand, 63 - fractionBits, negative, rounding);
  const bool reachesNormal = tininess == Tininess::AfterRounding && exponent == -bias &&
                             normal.kept == allOnes && normal.increment != 0;
  return {sign | magnitude,
          FlagIf(denormal.below != 0, X87Flag::Precision) |
              FlagIf(denormal.below != 0 && !reachesNormal, X87Flag::Underflow),
          magnitude != denormal.kept};
}

// Every operand outside the format's normal range, each class decided at
// once: a normal from twice the largest power of two up overflows, one below
// the smallest denormal (and any extended denormal) underflows to zero or to
// that denormal; zeros and infinities stay as they are, a NaN is quieted
// with its payload's top bits, an unsupported encoding is invalid. The
// classes are chosen by masks, not branches: in a mix of them each branch
// would be a coin toss. Normals in the format's denormal binades apart.
template <int fractionBits, int exponentBits, Tininess tininess>
[[gnu::noinline]] StoreResult StoreOutOfRange(Extended80 x, int exponent, bool negative,
                                              RoundingControl rounding) {
  constexpr BinaryFormat format{fractionBits, exponentBits};
  constexpr int bias = format.Bias();
  const unsigned field = x.BiasedExponent();
  const bool integerBit = (x.significand >> 63) != 0;
  const bool top = field == Extended80::kMaxExponentField;
  const bool normal = integerBit & (field != 0) & !top;
  if (normal & (exponent < 1 - bias) & (exponent >= -bias - fractionBits)) [[unlikely]]
    return StoreTinyNormal<fractionBits, exponentBits, tininess>(x, exponent, negative,
                                                                 rounding);
  const bool unsupported = (field != 0) & !integerBit;  // unnormals, pseudo-NaNs, pseudo-infinities
  const bool fractionSet = (x.significand << 1) != 0;
  const bool nan = top & integerBit & fractionSet;
  const bool signalling = nan & ((x.significand >> 62 & 1U) == 0);
  const bool infinite = top & integerBit & !fractionSet;
  const bool overflow = normal & (exponent > bias);
  const bool toInfinity = overflow & OverflowsToInfinity(negative, rounding);
  // Denormals, pseudo-denormals and normals far below: all but zeros.
  const bool tiny = !top & !unsupported & !overflow & ((field | x.significand) != 0);
  const bool away = tiny & RoundsAway(rounding, negative);
  const std::uint64_t largest =
      (format.AllOnesExponent() - format.ExponentField(1)) | (format.QuietBit() * 2 - 1);
  const std::uint64_t payload = (x.significand << 1) >> (64 - format.fractionBits);
  const std::uint64_t bits =
      ((negative | unsupported) ? format.SignBit() : 0) |
      (Where(nan | infinite | unsupported | toInfinity) & format.AllOnesExponent()) |
      (Where(nan | unsupported) & format.QuietBit()) | (Where(nan) & payload) |
      (Where(overflow & !toInfinity) & largest) | static_cast<std::uint64_t>(away);
  return {bits,
          FlagIf(unsupported | signalling, X87Flag::Invalid) | FlagIf(overflow, X87Flag::Overflow) |
              FlagIf(tiny, X87Flag::Underflow) | FlagIf(overflow | tiny, X87Flag::Precision),
          (toInfinity | away) != 0};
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
// The increments that round the bits below the kept part of a significand,
// added to those bits alone (so that the sum carries at most into the next
// bit, the rounding's increment), looked up by rounding control and sign
// rather than branched on: to nearest, half a unit less the least bit, the
// kept part's last bit then making a tie go to even; away from zero, a unit
// less the least bit.
template <int drop>
constexpr std::array<std::uint64_t, 8> kIncrements = {(1ULL << (drop - 1)) - 1,
                                                      (1ULL << (drop - 1)) - 1,  // to nearest
                                                      0,
                                                      (1ULL << drop) - 1,  // down
                                                      (1ULL << drop) - 1,
                                                      0,  // up
                                                      0,
                                                      0};  // toward zero
template <int fractionBits, int exponentBits>
[[gnu::always_inline]] inline StoreResult Store(Extended80 x, RoundingControl rounding) {
  constexpr BinaryFormat format{fractionBits, exponentBits};
  constexpr int bias = format.Bias();
  constexpr int drop = 63 - fractionBits;  // below the hidden bit and the fraction
  const int exponent = x.BiasedExponent() - Extended80::kBias;
  const bool negative = x.Negative();
  const std::uint64_t kept = x.significand >> drop;
  const std::uint64_t below = x.significand & ((1ULL << drop) - 1);
  const std::uint64_t up =
      (below +
       kIncrements<drop>[static_cast<unsigned>(rounding) * 2 + static_cast<unsigned>(negative)] +
       ((rounding == RoundingControl::NearestEven) & kept & 1U)) >>
      drop;
  // The hidden bit adds one to the exponent field; a carry out of the
  // fraction moves into it too, as it should.
  const std::uint64_t magnitude =
      (static_cast<std::uint64_t>(exponent + bias - 1) << fractionBits) + kept + up;
  return {(negative ? format.SignBit() : 0) | magnitude,
          FlagIf(below != 0, X87Flag::Precision) |
              FlagIf(magnitude >= format.AllOnesExponent(), X87Flag::Overflow),
          up != 0};
}

constexpr Tininess kOtherTininess = kAmdZen3.tininess == Tininess::AfterRounding
                                        ? Tininess::BeforeRounding
                                        : Tininess::AfterRounding;

}  // namespace

// Each store tests for its common case itself and calls the rest from here:
// called from inside the inlined fast path, it would cost that path a frame
// and a reassembly of its result. Tininess is a parameter of the template,
// and each store written out for it: as an argument, or through a shared
// inline body, it cost the fast path of every store some 4%.
StoreResult StoreFloat(Extended80 x, ControlWord word) {
  if (!InsideRange<23, 8>(x)) [[unlikely]]
    return StoreOutOfRange<23, 8, kAmdZen3.tininess>(x, x.BiasedExponent() - Extended80::kBias,
                                                     x.Negative(), word.Rounding());
  return Store<23, 8>(x, word.Rounding());
}

StoreResult StoreDouble(Extended80 x, ControlWord word) {
  if (!InsideRange<52, 11>(x)) [[unlikely]]
    return StoreOutOfRange<52, 11, kAmdZen3.tininess>(x, x.BiasedExponent() - Extended80::kBias,
                                                      x.Negative(), word.Rounding());
  return Store<52, 11>(x, word.Rounding());
}

// The other tininess only: this processor's goes through the stores above.
StoreResult StoreFloat(Extended80 x, ControlWord word, Tininess tininess) {
  if (tininess == kAmdZen3.tininess || InsideRange<23, 8>(x)) return StoreFloat(x, word);
  return StoreOutOfRange<23, 8, kOtherTininess>(x, x.BiasedExponent() - Extended80::kBias,
                                                x.Negative(), word.Rounding());
}

StoreResult StoreDouble(Extended80 x, ControlWord word, Tininess tininess) {
  if (tininess == kAmdZen3.tininess || InsideRange<52, 11>(x)) return StoreDouble(x, word);
  return StoreOutOfRange<52, 11, kOtherTininess>(x, x.BiasedExponent() - Extended80::kBias,
                                                 x.Negative(), word.Rounding());
}

}  // namespace x87::model
