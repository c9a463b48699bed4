#include "model/LogRoundedFirst.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <type_traits>
#include <utility>

#include "model/FastLogTwo.h"
#include "model/Fixed128.h"
#include "model/LogTwo.h"
#include "model/Operand.h"
#include "model/Precise.h"
#include "model/Rounding.h"
#include "model/Transcendental.h"
#include "model/TranscendentalPaths.h"

namespace x87::model {

namespace {

namespace f = fixed128;

constexpr int kLogBits = 68;

// |log2 x| rounded to nearest at 68 bits: significand (bit 67 its top) *
// 2^exponent, and its sign.
struct RoundedLog {
  bool negative;
  Uint128 significand;
  int exponent;
};

// A magnitude rounded to nearest at 68 bits, where its error leaves that
// decided (or `force`): the bits between the error's reach and the
// rounding bit neither all zeros nor all ones. A log is never a midpoint
// (x and 1 + x are not powers of two here).
template <int N>
std::optional<RoundedLog> RoundTo68(bool negative, const Approximation<N>& a, bool force) {
  const std::optional<int> decided = DecidedLastBit(a, kLogBits, force);
  if (!decided) return std::nullopt;
  const int last = *decided;
  Uint128 significand{BitsFrom(a.word, last + 64) & 0xF, BitsFrom(a.word, last)};
  int exponent = last + a.exponent;
  if ((BitsFrom(a.word, last - 1) & 1U) != 0) {
    significand = significand + Uint128{0, 1};
    if (significand.Bit(kLogBits)) {  // up to the next power of two
      significand = significand.ShiftRight(1);
      ++exponent;
    }
  }
  return RoundedLog{negative, significand, exponent};
}

// The fast evaluations' rounding to 68 bits, straight-line: `v` (nonzero)
// times 2^exponent, within 2^errorBits units; `decided` false where that
// error leaves it open (the result then meaningless).
[[gnu::always_inline]] inline RoundedLog FastRoundTo68(bool negative, Uint128 v, int exponent,
                                                       int errorBits, bool& decided) {
  const int z = v.CountLeadingZeros();
  v = v.ShiftLeft(z);  // its top bit 127: the significand's bits from 60, the rounding bit 59
  exponent -= z;
  errorBits += z;
  const int count = 58 - errorBits;  // the guard bits, from above the error's reach to 58
  decided = false;
  if (count <= 0) return {};
  const std::uint64_t mask = (1ULL << count) - 1;
  const std::uint64_t guard = (v.lo >> (errorBits + 1)) & mask;
  decided = guard != 0 && guard != mask;
  Uint128 significand = v.ShiftRight(128 - kLogBits);
  exponent += 128 - kLogBits;
  if (((v.lo >> (127 - kLogBits)) & 1U) != 0) {
    significand = significand + Uint128{0, 1};
    if (significand.Bit(kLogBits)) {  // up to the next power of two
      significand = significand.ShiftRight(1);
      ++exponent;
    }
  }
  return {negative, significand, exponent};
}

// The same for a 128-bit magnitude times a 64-bit one: its top 128 bits,
// the cut adding a unit to the error.
[[gnu::always_inline]] inline RoundedLog FastRoundTo68(bool negative, Uint128 a, std::uint64_t b,
                                                       int exponent, int errorBits,
                                                       bool& decided) {
  const Uint128 low = MultiplyWide(a.lo, b), high = MultiplyWide(a.hi, b);
  const Uint128 middle = high + Uint128{0, low.hi};  // the product is middle 2^64 + low.lo
  if (middle.hi == 0) return FastRoundTo68(negative, {middle.lo, low.lo}, exponent, errorBits, decided);
  const int z = std::countl_zero(middle.hi);
  const Uint128 top = middle.ShiftLeft(z) + Uint128{0, z == 0 ? 0 : low.lo >> (64 - z)};
  const int dropped = 64 - z;
  return FastRoundTo68(negative, top, exponent + dropped, std::max(errorBits - dropped, 0) + 1,
                       decided);
}

// `log(width)`, a Fixed and the power of two it is scaled by, at three
// words, at eight where those leave it open (below 2^-42, or within
// 2^-108 of a midpoint). For x != 1, |log2 x| >= 2^-64, and log2(1 + x)
// comes scaled to at least 1/2: eight words keep a relative precision of
// 2^-368.
template <typename Log>
[[gnu::noinline]] RoundedLog ExactRounded(const Log& log) {
  const auto [narrow, narrowScale] = log(std::integral_constant<int, 3>());
  if (const auto r = RoundTo68(narrow.Negative(), Whole(narrow, narrowScale), false)) return *r;
  const auto [wide, wideScale] = log(std::integral_constant<int, 8>());
  return *RoundTo68(wide.Negative(), Whole(wide, wideScale), true);
}

// log2 x, x = u 2^k with u in [sqrt(2)/2, sqrt(2)) exactly Q127, from the
// fast evaluation and its bound (as YLog2X's): near 1, (u - 1) times the
// ratio, u - 1 exact in 64 bits, within 2^21 times that integer; otherwise
// log2 u within 2^6 units Q126 and above 2^-14.5, or with k added Q111
// within 2 units.
[[gnu::always_inline]] inline RoundedLog FastRoundedLog2(const Operand& ux, bool& decided) {
  const bool halve = ux.significand >= 0xB504F333F9DE6485ULL;  // sqrt(2) 2^63, rounded up
  const int k = ux.exponent + (halve ? 1 : 0);
  const Uint128 u = Uint128{0, ux.significand}.ShiftLeft(halve ? 63 : 64);
  const FastLog l = FastLog2(u);
  if (k == 0 && l.nearOne) {
    const Uint128 d = u - Uint128{0, 1}.ShiftLeft(127);  // Q127, exact
    const std::uint64_t difference = f::Magnitude(d).ShiftRight(halve ? 63 : 64).lo;
    return FastRoundTo68(f::Negative(d), l.ratio, difference, -(halve ? 64 : 63) - 126,
                         21 + 64 - std::countl_zero(difference), decided);
  }
  // k 2^111 modulo 2^128, whatever k's sign.
  const Uint128 whole = Uint128{0, static_cast<std::uint64_t>(k)}.ShiftLeft(111);
  const Uint128 total = k == 0 ? l.log : whole + f::ShiftRightSigned(l.log, 15);
  return FastRoundTo68(f::Negative(total), f::Magnitude(total), k == 0 ? -126 : -111,
                       k == 0 ? 6 : 1, decided);
}

// log2(1 + x) for |x| < 1/4, as YLog2XPlus1's fast evaluation: below 2^-15
// x times the ratio at x (x cut to Q127), within 2^21 times x's
// significand; from there 1 + x exact Q127, near 1 the same, otherwise the
// log within 2^6 units Q126 and above 2^-14.5.
[[gnu::always_inline]] inline RoundedLog FastRoundedLog2Plus1(const Operand& ux, bool& decided) {
  const int e = ux.exponent;
  const auto relative = [&](const Uint128& ratio) {
    return FastRoundTo68(ux.sign, ratio, ux.significand, e - 63 - 126, 21 + 64, decided);
  };
  if (e < -15) {
    const Uint128 magnitude = Uint128{0, ux.significand}.ShiftRight(-(e + 64)).ShiftLeft(e + 64);
    return relative(FastLog2Ratio(ux.sign ? f::Negate(magnitude) : magnitude));
  }
  const Uint128 magnitude = Uint128{0, ux.significand}.ShiftLeft(e + 64);  // Q127, exact
  const Uint128 one = Uint128{0, 1}.ShiftLeft(127);
  const FastLog l = FastLog2(ux.sign ? one - magnitude : one + magnitude);
  if (l.nearOne) return relative(l.ratio);
  return FastRoundTo68(ux.sign, f::Magnitude(l.log), -126, 6, decided);
}

// The rounded log times y, rounded once: `fits` false where that is tiny
// or huge, which keeps the single rounding the unit's responses to
// underflow and overflow expect.
[[gnu::always_inline]] inline ExtendedResult TimesY(const RoundedLog& log, const Operand& uy,
                                                    X87Flags denormal, RoundingControl rounding,
                                                    bool& fits) {
  // The exact product: 16 (S + r / 16), S from the log's upper 64 bits and
  // r its lower four's share, as 128 bits and a sticky rest.
  const std::uint64_t upper = log.significand.ShiftRight(4).lo, lower = log.significand.lo & 0xF;
  const Uint128 partial = MultiplyWide(lower, uy.significand);
  const Uint128 sum = MultiplyWide(upper, uy.significand) + partial.ShiftRight(4);
  const int shift = sum.CountLeadingZeros();  // 0 or 1: both factors have their top bits set
  const unsigned rest = static_cast<unsigned>(partial.lo & 0xF);
  const Uint128 significand =
      sum.ShiftLeft(shift) + Uint128{0, static_cast<std::uint64_t>(rest >> (4 - shift))};
  const bool sticky = (rest & ((1U << (4 - shift)) - 1)) != 0;
  // value = significand * 2^(exponent - 127)
  const int exponent = log.exponent + 4 - shift + uy.exponent - 63 + 127;
  const ExtendedResult r = RoundAndPack(log.negative != uy.sign, exponent, significand, sticky, 64,
                                        rounding, X87Flag::Precision | denormal);
  fits = !(r.flags.Has(X87Flag::Underflow) || r.flags.Has(X87Flag::Overflow) ||
           r.value().BiasedExponent() == 0);
  return r;
}

X87Flags DenormalOf(const Operand& a, const Operand& b) {
  return a.kind == OperandClass::Denormal || b.kind == OperandClass::Denormal
             ? X87Flags(X87Flag::Denormal)
             : X87Flags();
}

// The log's exact evaluation, out of line: its wide numbers stay off the
// fast path's stack.
[[gnu::noinline]] RoundedLog ExactRoundedLog2(const Operand& ux) {
  return ExactRounded([&](auto width) {
    return std::pair{Log2Of<decltype(width)::value>({0, ux.significand}, ux.exponent - 63), 0};
  });
}

// log2(1 + x) = x Log2Ratio(x): the ratio, near 1 / ln 2, times x's
// significand as a fraction in [1/2, 1), scaled by x's power of two, so
// that the relative precision holds however small x is.
[[gnu::noinline]] RoundedLog ExactRoundedLog2Plus1(const Operand& ux) {
  return ExactRounded([&](auto width) {
    constexpr int W = decltype(width)::value;
    const Fixed<W> d = Fixed<W>::FromScaled({0, ux.significand}, ux.exponent - 63);
    const Fixed<W> ratio = Log2Ratio(ux.sign ? -d : d);
    const Fixed<W> product = ratio * Fixed<W>::FromScaled({0, ux.significand}, -64);
    return std::pair{ux.sign ? -product : product, ux.exponent + 1};
  });
}

// The path's result where the rounded log does not apply.
ExtendedResult Unrounded(const std::optional<ExtendedResult>& r, bool& decided) {
  decided = r.has_value();
  return r.value_or(ExtendedResult{});
}

// The log rounded first, fast where its bound decides (`fast`), else exactly
// (`exact`), times y; where that does not fit, the unrounded evaluation
// (`plain`).
// `decided` false only where the path is FastOnly and the fast evaluation
// left it open. Inline in both entries: no optional result between steps.
template <typename Fast, typename Exact, typename Plain>
[[gnu::always_inline]] inline ExtendedResult OfRoundedLog(const Operand& ux, const Operand& uy,
                                                          ControlWord word, Path path,
                                                          const Fast& fast, const Exact& exact,
                                                          const Plain& plain,
                                                          bool& decided) {
  decided = true;
  bool fastDecided = false;
  RoundedLog log{};
  if (path != Path::ExactOnly) log = fast(ux, fastDecided);
  if (!fastDecided) {
    if (path == Path::FastOnly) {
      decided = false;
      return {};
    }
    log = exact(ux);
  }
  bool fits = false;
  const ExtendedResult r = TimesY(log, uy, DenormalOf(ux, uy), word.Rounding(), fits);
  return fits ? r : plain(decided);
}

[[gnu::always_inline]] inline ExtendedResult EvaluateLog2(Extended80 y, Extended80 x,
                                                          ControlWord word, Path path,
                                                          bool& decided) {
  const Operand ux = Classify(x), uy = Classify(y);
  const auto unrounded = [&](bool& d) { return Unrounded(YLog2X(y, x, word, path), d); };
  if (!ux.IsFinite() || !uy.IsFinite() || ux.sign || ux.significand == Extended80::kIntegerBit)
    return unrounded(decided);
  return OfRoundedLog(ux, uy, word, path, FastRoundedLog2, ExactRoundedLog2, unrounded, decided);
}

// From 1/4 on the model forms 1 + x itself, and keeps the single rounding.
constexpr int kPlusOneBelow = -2;

[[gnu::always_inline]] inline ExtendedResult EvaluateLog2Plus1(Extended80 y, Extended80 x,
                                                               ControlWord word, Path path,
                                                               bool& decided) {
  const Operand ux = Classify(x), uy = Classify(y);
  const auto unrounded = [&](bool& d) { return Unrounded(YLog2XPlus1(y, x, word, path), d); };
  if (!ux.IsFinite() || !uy.IsFinite() || ux.exponent >= kPlusOneBelow) return unrounded(decided);
  return OfRoundedLog(ux, uy, word, path, FastRoundedLog2Plus1, ExactRoundedLog2Plus1, unrounded,
                      decided);
}

}  // namespace

std::optional<ExtendedResult> YLog2XOfRoundedLog(Extended80 y, Extended80 x, ControlWord word,
                                                 Path path) {
  bool decided = false;
  const ExtendedResult r = EvaluateLog2(y, x, word, path, decided);
  if (!decided) return std::nullopt;
  return r;
}

ExtendedResult YLog2XOfRoundedLog(Extended80 y, Extended80 x, ControlWord word) {
  bool decided = false;
  return EvaluateLog2(y, x, word, Path::FastFirst, decided);
}

std::optional<ExtendedResult> YLog2XPlus1OfRoundedLog(Extended80 y, Extended80 x,
                                                      ControlWord word, Path path) {
  bool decided = false;
  const ExtendedResult r = EvaluateLog2Plus1(y, x, word, path, decided);
  if (!decided) return std::nullopt;
  return r;
}

ExtendedResult YLog2XPlus1OfRoundedLog(Extended80 y, Extended80 x, ControlWord word) {
  bool decided = false;
  return EvaluateLog2Plus1(y, x, word, Path::FastFirst, decided);
}

}  // namespace x87::model
