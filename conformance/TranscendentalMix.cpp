/*
 * Generates operands for the transcendental x87 functions and hands each one to a visitor as a
 * complete Case, with the name of its domain. A pass goes operation by operation and, within each,
 * domain by domain. Its random operands come from one generator, seeded once and shared by the
 * whole pass, so a change to the count, the loop order or the number of draws shifts the random
 * operands after it. The limits and the special encodings are fixed and draw nothing. Operands are
 * assembled here as sign, exponent and significand bits in integer arithmetic, so the host's
 * floating point does not affect them.
 */
#include "conformance/TranscendentalMix.h"

#include <array>

#include "conformance/ControlLists.h"

namespace conformance {
namespace {

constexpr int kBias = Extended80::kBias;
constexpr std::uint16_t kSign = 0x8000;

// The processor's pi, 0x3.243F6A8885A308D3: 2 whole bits over 64 fraction bits.
constexpr std::uint64_t kPiWhole = 0x3, kPiFraction = 0x243F6A8885A308D3ULL;
// 1 - sqrt(2)/2 below 2^-1: 3FFD:95F619980C4336F7 is the largest value under it.
constexpr std::uint64_t kLogBound = 0x95F619980C4336F7ULL;

// SplitMix64, as the operand mix.
class Bits {
 public:
  explicit Bits(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    // The state moves on by an odd constant, so it passes through all 2^64 values before
    // repeating, whatever the seed, 0 included; the lines below only scramble a copy.
    std::uint64_t z = state_ += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [low, high].
  int Between(int low, int high) {
    // Scales the upper 32 random bits by the size of the range and keeps the whole part. For
    // Between(-40, -1) the size is 40, and upper bits of 0x80000000 give 40 / 2 = 20, so -20. High
    // must not be below low.
    return low +
           static_cast<int>((Next() >> 32) * static_cast<std::uint64_t>(high - low + 1) >> 32);
  }
  bool Coin() { return (Next() >> 63) != 0; }

 private:
  std::uint64_t state_;
};

// A normal value of unbiased exponent `exponent`, its significand random.
Extended80 Normal(Bits& bits, int exponent, bool negative) {
  // Forcing the integer bit makes the significand that of a normal number. The exponent must lie
  // in -16382 to 16383, or the field would run into the encodings of zeros and denormals, or of
  // infinities and NaNs.
  return Extended80::FromBits(
      static_cast<std::uint16_t>((negative ? kSign : 0) | (kBias + exponent)),
      Extended80::kIntegerBit | bits.Next());
}

// The value one ulp up or down in magnitude from a normal x (down from a
// significand of 1.0 steps into the binade below).
Extended80 Step(Extended80 x, int ulps) {
  // The sign shares this field with the exponent, so stepping the field by one moves the magnitude
  // for either sign. Nothing here stops at the ends of the exponent range; x has to be clear of
  // them.
  std::uint16_t field = x.signExponent;
  std::uint64_t significand = x.significand;
  for (; ulps > 0; --ulps)
    if (++significand == 0) {
      // The significand wrapped past all ones: one ulp above 3FFF:FFFFFFFFFFFFFFFF is
      // 4000:8000000000000000.
      significand = Extended80::kIntegerBit;
      ++field;
    }
  for (; ulps < 0; ++ulps)
    if (significand-- == Extended80::kIntegerBit) {
      // The value before the decrement was the lowest of its binade: one ulp below
      // 3FFF:8000000000000000 is 3FFE:FFFFFFFFFFFFFFFF.
      significand = ~0ULL;
      --field;
    }
  return Extended80::FromBits(field, significand);
}

// k P66/2 truncated to 64 bits, k from 1 below 2^62 (so that k times the
// 66-bit pi fits 128 bits).
Extended80 MultipleOfHalfPi(std::uint64_t k) {
  // k * kPiFraction as 128 bits, from 32-bit halves.
  const std::uint64_t k0 = k & 0xFFFFFFFFU, k1 = k >> 32;
  const std::uint64_t p0 = kPiFraction & 0xFFFFFFFFU, p1 = kPiFraction >> 32;
  const std::uint64_t low = k0 * p0, mid1 = k0 * p1, mid2 = k1 * p0, high = k1 * p1;
  // Sums what falls in bits 32 to 63 of the product. Three 32-bit terms can carry 0, 1 or 2 into
  // the high word, and the additions to lo below may wrap because that carry is counted here.
  const std::uint64_t carry = ((low >> 32) + (mid1 & 0xFFFFFFFFU) + (mid2 & 0xFFFFFFFFU)) >> 32;
  std::uint64_t lo = low + (mid1 << 32) + (mid2 << 32);
  std::uint64_t hi = high + (mid1 >> 32) + (mid2 >> 32) + carry + k * kPiWhole;
  // k P66 = hi:lo times 2^-64, and P66/2 one exponent less.
  int top = 127;
  while (((top >= 64 ? hi >> (top - 64) : lo >> top) & 1U) == 0) --top;
  // For k = 1, hi is 3 and the top bit is 65, so shift is 2, the significand C90FDAA22168C234 and
  // the exponent 65 - 65 = 0: pi/2 truncated. A k of 0 would leave the search above without a set
  // bit to stop at.
  const int shift = top - 63;
  // A shift of 64 is reached when the top bit is 127. It has its own branch because shifting a
  // 64-bit word by 64 is undefined in C++.
  const std::uint64_t significand = shift == 0    ? lo
                                    : shift >= 64 ? hi >> (shift - 64)
                                                  : (hi << (64 - shift)) | (lo >> shift);
  return Extended80::FromBits(static_cast<std::uint16_t>(kBias + top - 65), significand);
}

Extended80 Negated(Extended80 x) {
  return Extended80::FromBits(static_cast<std::uint16_t>(x.signExponent ^ kSign), x.significand);
}

// Kept as raw fields because Normal, which always sets the integer bit, could not produce the
// zeros, the denormals or the unnormal among them.
constexpr std::array<std::pair<std::uint16_t, std::uint64_t>, 20> kSpecials = {{
    {0x0000, 0},                      // +0
    {0x8000, 0},                      // -0
    {0x0000, 1},                      // the smallest denormal
    {0x8000, 0x7FFFFFFFFFFFFFFFULL},  // the largest, negative
    {0x0000, 0x8000000000000000ULL},  // a pseudo-denormal
    {0x0001, 0x8000000000000000ULL},  // the smallest normal
    {0x7FFF, 0x8000000000000000ULL},  // +inf
    {0xFFFF, 0x8000000000000000ULL},  // -inf
    {0x7FFF, 0xC000000000000001ULL},  // a quiet NaN
    {0xFFFF, 0xC000000000000000ULL},  // the indefinite
    {0x7FFF, 0x8000000000000001ULL},  // a signalling NaN
    {0xFFFF, 0xA000000000000000ULL},  // a signalling NaN, negative
    {0x4000, 0x4000000000000000ULL},  // an unnormal
    {0x7FFF, 0x0000000000000000ULL},  // a pseudo-infinity
    {0x7FFF, 0x4000000000000000ULL},  // a pseudo-NaN
    {0x3FFF, 0x8000000000000000ULL},  // 1
    {0xBFFF, 0x8000000000000000ULL},  // -1
    {0x3FFE, 0x8000000000000000ULL},  // 0.5
    {0x4000, 0x8000000000000000ULL},  // 2
    {0x4001, 0xC90FDAA22168C235ULL},  // about 2 pi
}};

// Decides which domains an operation gets: these four take the bands of magnitude and the edges,
// the other transcendental operations take "own".
bool Trigonometric(Op op) {
  return op == Op::Fsin || op == Op::Fcos || op == Op::Fsincos || op == Op::Fptan;
}

// The case tables' domains, as TranscendentalDomains lists them.
constexpr std::array<std::string_view, 8> kDomains = {
    "below-1", "to-2^10", "to-2^63", "beyond-2^63", "own", "edges", "limits", "specials"};

// A random operand (and for the functions of two, y in `b`) of `domain`.
void Draw(Bits& bits, Op op, std::string_view domain, Case& c) {
  // Drawn before the domain is looked at, so it uses up one random number even for fyl2x, which
  // ignores it.
  const bool negative = bits.Coin();
  if (domain == "below-1") {
    // An exponent e covers magnitudes from 2^e to just under 2^(e+1), so -40 to -1 stays below 1
    // and 0 to 9, in the next band, runs from 1 to just under 2^10.
    c.a = Normal(bits, bits.Between(-40, -1), negative);
  } else if (domain == "to-2^10") {
    c.a = Normal(bits, bits.Between(0, 9), negative);
  } else if (domain == "to-2^63") {
    c.a = Normal(bits, bits.Between(10, 62), negative);
  } else if (domain == "beyond-2^63") {
    // Starts at 2^63, where the processor's trigonometric instructions stop accepting operands,
    // and reaches the largest finite exponent, field 0x7FFE.
    c.a = Normal(bits, bits.Between(63, 16383), negative);
  } else if (op == Op::F2xm1) {
    // |x| <= 1: 1 itself now and then.
    c.a = bits.Between(0, 63) == 0
              ? Extended80::FromBits(negative ? 0xBFFF : 0x3FFF, Extended80::kIntegerBit)
              : Normal(bits, bits.Between(-40, -1), negative);
  } else if (op == Op::Fyl2x) {
    // The logarithm needs a positive x; y takes a sign of its own.
    c.a = Normal(bits, bits.Between(-64, 64), false);
    c.b = Normal(bits, bits.Between(-16, 16), bits.Coin());
  } else if (op == Op::Fyl2xp1) {
    const int exponent = bits.Between(-40, -2);
    c.a = Normal(bits, exponent, negative);
    if (exponent == -2 && c.a.significand > kLogBound)
      c.a = Extended80::FromBits(c.a.signExponent, kLogBound - (c.a.significand - kLogBound));
    c.b = Normal(bits, bits.Between(-16, 16), bits.Coin());
  } else {  // fpatan
    c.a = Normal(bits, bits.Between(-64, 64), negative);
    c.b = Normal(bits, bits.Between(-64, 64), bits.Coin());
  }
}

// Operands at the border of an operation's range and beyond it. For fyl2x and fpatan the list is
// empty, so their "limits" domain yields no cases.
std::vector<Extended80> Limits(Op op) {
  std::vector<Extended80> values;
  // Adds six values: x and its neighbour on either side, each with both signs.
  const auto around = [&](Extended80 x) {
    for (const int ulps : {-1, 0, 1}) {
      values.push_back(Step(x, ulps));
      values.push_back(Negated(Step(x, ulps)));
    }
  };
  if (Trigonometric(op)) {
    // 2^63 with its neighbours, then 2^64 and the largest finite value of either sign, all well
    // out of range.
    around(Extended80::FromBits(kBias + 63, Extended80::kIntegerBit));
    values.push_back(Extended80::FromBits(kBias + 64, Extended80::kIntegerBit));
    values.push_back(Extended80::FromBits(0x7FFE, ~0ULL));
    values.push_back(Extended80::FromBits(0xFFFE, ~0ULL));
  } else if (op == Op::F2xm1) {
    // 1 and -1 with their neighbours, then 2 and -2, clearly outside the range.
    around(Extended80::FromBits(kBias, Extended80::kIntegerBit));
    values.push_back(Extended80::FromBits(kBias + 1, Extended80::kIntegerBit));
    values.push_back(Extended80::FromBits(kSign | (kBias + 1), Extended80::kIntegerBit));
  } else if (op == Op::Fyl2xp1) {
    around(Extended80::FromBits(kBias - 2, kLogBound));
  }
  return values;
}

}  // namespace

// The views point at string literals, so they stay valid for the whole run of the program.
std::vector<std::string_view> TranscendentalDomains() { return {kDomains.begin(), kDomains.end()}; }

// A count of 0 still visits the fixed cases: the first twelve edges, the limits and the specials.
void ForEachTranscendentalCase(std::uint64_t seed, std::uint64_t count,
                               const std::function<void(const Case&, std::string_view)>& visit) {
  Bits bits(seed);
  const auto each = [&](Op op, PrecisionControl precision, RoundingControl rounding, Extended80 a,
                        Extended80 b, std::string_view domain) {
    // The case lives only for the call to visit; a visitor that needs it later must copy it.
    Case c{};
    c.op = op;
    c.precision = precision;
    c.rounding = rounding;
    c.a = a;
    c.b = b;
    visit(c, domain);
  };
  const Extended80 one = Extended80::FromBits(kBias, Extended80::kIntegerBit);
  for (const auto& [opName, op] : kOperations) {
    if (!Transcendental(op)) continue;
    const bool binary = Binary(op);
    for (const std::string_view domain : kDomains) {
      const bool trigonometricOnly = domain == "below-1" || domain == "to-2^10" ||
                                     domain == "to-2^63" || domain == "beyond-2^63" ||
                                     domain == "edges";
      // Skips a domain meant for the other kind of operation: "own" for fsin, "edges" for fyl2x.
      // The limits and specials are open to both kinds.
      if (trigonometricOnly != Trigonometric(op) && domain != "limits" && domain != "specials")
        continue;
      if (domain == "edges") {
        // k from 1 to 12, then random ones of every size below 2^62.
        std::vector<std::uint64_t> ks;
        for (std::uint64_t k = 1; k <= 12; ++k) ks.push_back(k);
        // A shift of at least 2 keeps k below 2^62, as MultipleOfHalfPi requires, and setting the
        // low bit keeps it from being 0. The random k are therefore odd, the multiples of pi/2
        // where the cosine crosses zero.
        for (std::uint64_t i = 0; i < count; ++i)
          ks.push_back((bits.Next() >> bits.Between(2, 62)) | 1U);
        for (const std::uint64_t k : ks) {
          const Extended80 x = MultipleOfHalfPi(k);
          // One sign for each k, drawn outside the loops, so the same three operands are run under
          // each rounding.
          const bool negative = bits.Coin();
          for (const auto& [rcName, rounding] : kRoundings)
            for (const int ulps : {-1, 0, 1}) {
              const Extended80 v = Step(x, ulps);
              each(op, PrecisionControl::Extended64, rounding, negative ? Negated(v) : v, {},
                   domain);
            }
        }
      } else if (domain == "limits") {
        // For a function of two, y is 1, which leaves the logarithm unscaled.
        for (const Extended80 x : Limits(op))
          for (const auto& [rcName, rounding] : kRoundings)
            each(op, PrecisionControl::Extended64, rounding, x, binary ? one : Extended80{},
                 domain);
      } else if (domain == "specials") {
        for (const auto& [pcName, precision] : kPrecisions)
          for (const auto& [rcName, rounding] : kRoundings) {
            // Every rounding at PC 64, round to nearest alone at the
            // others; the pairs at PC 64 round to nearest only.
            const bool plain = precision == PrecisionControl::Extended64 &&
                               rounding == RoundingControl::NearestEven;
            if (precision != PrecisionControl::Extended64 &&
                rounding != RoundingControl::NearestEven)
              continue;
            if (binary && !plain) continue;
            // A function of two meets each special paired with each, 20 x 20 = 400 cases; a
            // function of one has 20 for each control setting let through.
            for (const auto& [ax, as] : kSpecials) {
              const Extended80 a = Extended80::FromBits(ax, as);
              if (!binary) {
                each(op, precision, rounding, a, {}, domain);
                continue;
              }
              for (const auto& [bx, bs] : kSpecials)
                each(op, precision, rounding, a, Extended80::FromBits(bx, bs), domain);
            }
          }
      } else {
        // Unlike the edges, each rounding draws operands of its own, so a domain has count cases
        // per rounding.
        for (const auto& [rcName, rounding] : kRoundings)
          for (std::uint64_t i = 0; i < count; ++i) {
            Case c{};
            Draw(bits, op, domain, c);
            each(op, PrecisionControl::Extended64, rounding, c.a, c.b, domain);
          }
      }
    }
  }
}

}  // namespace conformance
