#include "model/FastLogTwo.h"

#include "model/Fixed128.h"
#include "model/LogTwo.h"
#include "model/Precise.h"

namespace x87::model {

namespace {

namespace f = fixed128;

constexpr int kCoarseBits = 7, kFineBits = 14;
// The reciprocals' own bits: r1 = R1 / 2^20, r2 = R2 / 2^40.
constexpr int kCoarseScale = 20, kFineScale = 40;

// round(2^(scale + bits) / i), i the step index.
constexpr std::uint64_t ShortReciprocal(std::uint64_t i, int bits, int scale) {
  const std::uint64_t numerator = 1ULL << (bits + scale);
  return (numerator + i / 2) / i;
}

struct Tables {
  std::uint64_t coarse[129];  // R1 for u near i1 / 2^7, i1 from 64 to 192
  Uint128 coarseLog[129];     // -log2 r1, Q126
  std::uint64_t fine[257];    // R2 for 1 + z1 near 1 + i2 / 2^14, i2 from -128 to 128
  Uint128 fineLog[257];       // -log2 r2, Q126
  // a_n = (-1)^n / ((n + 1) ln 2): a0, |a1|, a2 Q126, a3 to a7 Q64.
  Uint128 wide[3];
  std::int64_t small[8];
};

const Tables& Log2Tables() {
  static const Tables tables = [] {
    Tables t;
    for (int i = 64; i <= 192; ++i) {
      const std::uint64_t r =
          ShortReciprocal(static_cast<std::uint64_t>(i), kCoarseBits, kCoarseScale);
      t.coarse[i - 64] = r;
      t.coarseLog[i - 64] = f::FromFixed(-Log2Of<4>({0, r}, -kCoarseScale), 126);
    }
    for (int i = -128; i <= 128; ++i) {
      const auto step = static_cast<std::uint64_t>((1 << kFineBits) + i);
      const std::uint64_t r = ShortReciprocal(step, 0, kFineScale + kFineBits);
      t.fine[i + 128] = r;
      t.fineLog[i + 128] = f::FromFixed(-Log2Of<4>({0, r}, -kFineScale), 126);
    }
    const Fixed<4> inverseLn2 = Fixed<4>::Integer(1) / Ln2<4>();
    for (int n = 0; n < 8; ++n) {
      const Fixed<4> c = inverseLn2.Over(static_cast<std::uint64_t>(n + 1));
      if (n < 3) t.wide[n] = f::FromFixed(c, 126);
      if (n >= 3) t.small[n] = static_cast<std::int64_t>(f::FromFixed(n % 2 == 0 ? c : -c, 64).lo);
    }
    return t;
  }();
  return tables;
}

// u r / 2^scale, floored: u Q127, r a short integer, 0 < scale < 64.
Uint128 TimesShort(Uint128 u, std::uint64_t r, int scale) {
  const Uint128 low = MultiplyWide(u.lo, r), high = MultiplyWide(u.hi, r);
  const Uint128 middle = high + Uint128{0, low.hi};  // the product is middle 2^64 + low.lo
  return {middle.lo >> scale | middle.hi << (64 - scale),
          low.lo >> scale | middle.lo << (64 - scale)};
}

}  // namespace

// a0 + a1 z + a2 z^2 wide, a1 z and z^2 from z's magnitude (within 4
// units), the rest, z^3 (a3 + a4 z + a5 z^2 + a6 z^3 + a7 z^4) below 2^-46,
// in 64 bits: z Q77, z^2 Q92, z^3 Q107 (below 2^62.1, their last bits and
// relative 2^-61), the bracket Q64 (a few units), their product Q109; the
// terms beyond, below 2^-122, dropped: within 2^20 units.
Uint128 FastLog2Ratio(Uint128 z) {
  const Tables& t = Log2Tables();
  const Uint128 magnitude = f::Magnitude(z);
  const auto third = static_cast<std::int64_t>(magnitude.ShiftRight(50).lo);
  const std::int64_t z1 = f::Negative(z) ? -third : third;
  const std::int64_t z2 = f::Multiply64<62>(z1, z1);
  const std::int64_t z3 = f::Multiply64<62>(z2, z1);
  // a3 + a4 z + z^2 (a5 + a6 z + a7 z^2), Q64.
  const std::int64_t bracket =
      t.small[3] + f::Multiply64<77>(z1, t.small[4]) +
      f::Multiply64<92>(
          z2, t.small[5] + f::Multiply64<77>(z1, t.small[6]) + f::Multiply64<92>(z2, t.small[7]));
  const Uint128 cubic = f::Widen(f::Multiply64<62>(z3, bracket), 17);  // Q109 to Q126
  const Uint128 linear = f::MultiplyHigh<127>(t.wide[1], magnitude);
  const Uint128 square =
      f::MultiplyHigh<127>(t.wide[2], f::MultiplyHigh<127>(magnitude, magnitude));
  // a1 < 0: its term has the sign opposite to z's.
  return t.wide[0] + (f::Negative(z) ? linear : f::Negate(linear)) + square + cubic;
}

// The steps: i1 = round(u 2^7), u r1 = 1 + z1 with |z1| <= 2^-7 + 2^-20;
// i2 = round(z1 2^14), (1 + z1) r2 = 1 + z2 with |z2| <= 2^-14.98. Each
// product floored, 1 + z2 is u r1 r2 less at most two units, log2 less
// 2.9 units Q127; the tables' entries half a unit Q126 each; the series'
// 2^20 times z, 2^5.1, and the product 3: under 2^6 in all. Where i1 or i2 is not the step at 1,
// |u - 1| >= 2^-15 and |log2 u| > 2^-14.5; where both are, r1 = r2 = 1,
// their logarithms 0 and z2 = u - 1 exactly.
FastLog FastLog2(Uint128 u) {
  const Tables& t = Log2Tables();
  const std::uint64_t i1 =
      (u + Uint128{0, 1}.ShiftLeft(127 - kCoarseBits - 1)).ShiftRight(127 - kCoarseBits).lo;
  const Uint128 v1 = TimesShort(u, t.coarse[i1 - 64], kCoarseScale);
  const Uint128 z1 = v1 - Uint128{0, 1}.ShiftLeft(127);
  const auto i2 = static_cast<std::int64_t>(
      f::ShiftRightSigned(z1 + Uint128{0, 1}.ShiftLeft(127 - kFineBits - 1), 127 - kFineBits).lo);
  const Uint128 v2 = TimesShort(v1, t.fine[i2 + 128], kFineScale);
  const Uint128 z2 = v2 - Uint128{0, 1}.ShiftLeft(127);
  const Uint128 ratio = FastLog2Ratio(z2);
  const Uint128 log = t.coarseLog[i1 - 64] + t.fineLog[i2 + 128] + f::Multiply<127>(z2, ratio);
  return {i1 == 1U << kCoarseBits && i2 == 0, log, ratio};
}

}  // namespace x87::model
