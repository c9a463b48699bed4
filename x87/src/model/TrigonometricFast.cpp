#include "model/TrigonometricFast.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "model/Fraction128.h"
#include "model/TrigonometricSeries.h"

namespace x87::model {

namespace {

// Every bound below is in units of 2^-128 (of a fraction's last bit).
// With d = |r| - j/512 in [0, 2^-9) and w = d^2 < 2^-18, five terms of each
// series leave out less than 2^-136.
constexpr int kTerms = 5;
constexpr std::size_t kPoints = 403;  // j/512 up to P66/4 < 403/512

// A Fixed<4> in [0, 1) cut to its upper 128 fraction bits: within 1.01
// units, its own error far below the last of them.
Uint128 Cut(const Fixed<4>& f) { return {f.word[2], f.word[1]}; }

struct Tables {
  std::array<Uint128, kTerms> sine;               // 1/3!, 1/5!, ...: (1 - sin d / d) / w
  std::array<Uint128, kTerms> cosine;             // 1/2!, 1/4!, ...: (1 - cos d) / w
  std::array<Uint128, kPoints> sineAt, cosineAt;  // at j/512; j = 0 unused
};

const Tables& TablesOnce() {
  static const Tables tables = [] {
    Tables t;
    for (int n = 0; n < kTerms; ++n) {
      t.sine[static_cast<std::size_t>(n)] = Cut(Factorial<4>(1, n + 1, 2));
      t.cosine[static_cast<std::size_t>(n)] = Cut(Factorial<4>(0, n + 1, 2));
    }
    for (std::size_t j = 1; j < kPoints; ++j) {
      const Fixed<4> a = Fixed<4>::FromScaled({0, j}, -9);
      const Fixed<4> z = a * a;
      t.sineAt[j] = Cut(a * SineOverR(z));
      t.cosineAt[j] = Cut(CosineOf(z));
    }
    return t;
  }();
  return tables;
}

// c_0 - w (c_1 - w (c_2 - ...)), times w, for the sine's coefficients and
// the cosine's side by side, so that the two chains of products overlap.
// Each inner value lies below its coefficient and errs by less than 1.01
// (the coefficient) + 3 (the product) + 3.01 (w) * 1/6 + w * its own
// error: below 6 units. The product with w adds 3, and w's error times
// c_0 (1/6 or 1/2): below 4 units for the sine's, 5.1 for the cosine's
// (with the terms left out).
struct Losses {
  Uint128 sine, cosine;
};
// Written out by the fold rather than a loop, which the compiler kept,
// its counter and loads beside the chains (about 2 % of fptan).
template <std::size_t... k>
Losses SeriesOf(const Tables& t, Uint128 w, std::index_sequence<k...>) {
  Uint128 s = t.sine[kTerms - 1], c = t.cosine[kTerms - 1];
  ((s = t.sine[kTerms - 2 - k] - MultiplyHigh(w, s),
    c = t.cosine[kTerms - 2 - k] - MultiplyHigh(w, c)),
   ...);
  return {MultiplyHigh(w, s), MultiplyHigh(w, c)};
}
Losses Series(const Tables& t, Uint128 w) {
  return SeriesOf(t, w, std::make_index_sequence<kTerms - 1>());
}

Approximation<2> Of(Uint128 f, int exponent, int errorBits) {
  return {{f.lo, f.hi}, exponent, errorBits};
}

}  // namespace

FastSineCosine ApproximateSineCosine(const Reduced& r) {
  const Tables& t = TablesOnce();
  // |r| as a fraction: exact from 2^-65 up (every r of |x| >= 1/2), cut
  // by less than a unit below.
  const int shift = r.exponent + 128;
  const Uint128 x = shift >= 0 ? r.magnitude.ShiftLeft(shift) : r.magnitude.ShiftRight(-shift);
  const auto j = static_cast<std::size_t>(x.hi >> 55);
  const Uint128 d{x.hi & ((1ULL << 55) - 1), x.lo};
  const Uint128 w = MultiplyHigh(d, d);  // within 3.01 units
  const auto [sineLoss, cosineLoss] = Series(t, w);
  if (j == 0) {
    // sin r = r - r (1 - sin r / r), with r exact and normalised: within
    // 3 + 4 units of the normalised r's last bit. cos r = 1 - cosineLoss,
    // or 1 - 2^-128 where the loss is cut to 0: within 5.1 + 1 units.
    const int bits = r.magnitude.CountLeadingZeros();
    const Uint128 m = r.magnitude.ShiftLeft(bits);
    const Uint128 cosine = Uint128{} - (cosineLoss.IsZero() ? Uint128{0, 1} : cosineLoss);
    return {Of(m - MultiplyHigh(m, sineLoss), r.exponent - bits, 3), Of(cosine, -128, 3)};
  }
  // sin d within 3 + 3 + 0.04 units; then by the angle sum formulas, each
  // within 1.01 + 6.6 + 6.05 units (sine) or 1.01 + 8.1 + 5.2 (cosine).
  const Uint128 sineD = d - MultiplyHigh(d, sineLoss);
  const Uint128 sa = t.sineAt[j], ca = t.cosineAt[j];
  const Uint128 sine = sa - MultiplyHigh(sa, cosineLoss) + MultiplyHigh(ca, sineD);
  const Uint128 cosine = ca - MultiplyHigh(ca, cosineLoss) - MultiplyHigh(sa, sineD);
  return {Of(sine, -128, 5), Of(cosine, -128, 5)};
}

bool IsTiny(const Reduced& r) { return 128 - r.magnitude.CountLeadingZeros() + r.exponent <= -32; }

Approximation<4> ApproximateTiny(const Reduced& r, TinyFunction function) {
  // r = m 2^e, m normalised and exact; r^2 = q 2^(-s) 2^-128 with q the
  // top of m^2, cut by less than 3 units (relatively 2^-125), s >= 64.
  const int bits = r.magnitude.CountLeadingZeros();
  const Uint128 m = r.magnitude.ShiftLeft(bits);
  const int e = r.exponent - bits;
  const int s = -(2 * e + 256);
  const Uint128 q = MultiplyHigh(m, m);
  const auto over = [](Uint128 n, std::uint64_t k) {  // within a unit
    std::uint64_t remainder = 0;
    const std::uint64_t hi = DivideWide({0, n.hi}, k, remainder);
    return Uint128{hi, DivideWide({remainder, n.lo}, k, remainder)};
  };
  // `term` 2^-s as four words below bit 256 - 128 = 128: cut by a unit.
  const auto placed = [&](Uint128 term) {
    std::array<std::uint64_t, 4> w{};
    const int at = 128 - s;  // where the term's bit 0 goes
    for (int i = 0; i < 4; ++i)
      w[static_cast<std::size_t>(i)] =
          BitsFrom(std::array<std::uint64_t, 2>{term.lo, term.hi}, 64 * i - at);
    return w;
  };
  const auto sum = [](std::array<std::uint64_t, 4> a, const std::array<std::uint64_t, 4>& b,
                      bool add) {  // a + b or a - b
    unsigned carry = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const std::uint64_t x = a[i], y = b[i];
      const std::uint64_t t = add ? x + y : x - y;
      const unsigned c = add ? (t < x ? 1U : 0U) : (x < y ? 1U : 0U);
      a[i] = add ? t + carry : t - carry;
      carry = c | (add ? (a[i] < t ? 1U : 0U) : (t < carry ? 1U : 0U));
    }
    return a;
  };
  if (function == TinyFunction::Cosine) {
    // 2^256 (1 - r^2/2): the term within 2.5 units before its placing;
    // r^4/24 left out, below 2^(252 - 2s).
    const auto term = placed(over(q, 2));
    const int errorBits = std::max(std::max(252 - 2 * s, 129 - s), 0) + 2;
    return {sum({}, term, false), -256, errorBits};
  }
  // m 2^128 (1 -+ r^2/k), r^2/k m within 2^-118 relatively (q, the
  // division, the product), below 2^126: 2^8 units before the placing.
  // The terms left out, r^4/120 or 2 r^4/15, lie below 2^(254 - 2s).
  const bool tangent = function == TinyFunction::Tangent;
  const auto term = placed(MultiplyHigh(m, over(q, tangent ? 3 : 6)));
  const int errorBits = std::max(std::max(254 - 2 * s, 136 - s), 0) + 2;
  return {sum({0, 0, m.lo, m.hi}, term, tangent), e - 128, errorBits};
}

std::optional<ExtendedResult> RoundFast(bool negative, const Approximation<2>& a, const Reduced& r,
                                        TinyFunction function, RoundingControl rounding) {
  if (const auto decided = RoundTwoWordsIfDecided(negative, a, rounding)) return decided;
  if (!IsTiny(r)) return std::nullopt;
  return RoundIfDecided(negative, ApproximateTiny(r, function), rounding, false);
}

Approximation<2> Quotient(const Approximation<2>& numerator, const Approximation<2>& denominator) {
  // Each normalised to [2^127, 2^128), its error bound scaled with it.
  struct Normal {
    Uint128 f;
    int exponent, errorBits;
  };
  const auto normal = [](const Approximation<2>& a) {
    const Uint128 f{a.word[1], a.word[0]};
    const int bits = f.CountLeadingZeros();
    return Normal{f.ShiftLeft(bits), a.exponent - bits, a.errorBits + bits};
  };
  const Normal n = normal(numerator), d = normal(denominator);
  // 1/d to 2^-123: a 64-bit quotient y0 = r 2^-63 within 2^-62 of it, and
  // Newton's step y0 (1 + e), e = 1 - d y0, squaring that error. e is cut
  // by less than 2^-127 and y0 e by a unit of 2^-126: y = Y 2^-126 within
  // 2 of those units and 2^-124 relatively of 1/d.
  std::uint64_t unused = 0;
  const std::uint64_t r = DivideWide({(1ULL << 63) - 1, ~0ULL}, d.f.hi, unused);
  const Uint128 product = MultiplyHigh64(d.f, r);  // d y0 2^127, cut
  const Uint128 one{1ULL << 63, 0};
  const bool below = product < one;
  const Uint128 e = below ? one - product : product - one;
  const Uint128 correction = MultiplyHigh64(e, r);  // |y0 e| 2^126
  const Uint128 y0{r >> 1, r << 63};
  const Uint128 y = below ? y0 + correction : y0 - correction;
  // q = n y = Q 2^-126 in (1/2, 2): within 3 + 2 + 8 units from the
  // division, and 2^(bits + 1) * 1.01 at most from the operands' errors.
  const Uint128 q = MultiplyHigh(n.f, y);
  const int errorBits = std::max(std::max(n.errorBits, d.errorBits) + 2, 8);
  return Of(q, -126 + n.exponent - d.exponent, errorBits);
}

}  // namespace x87::model
