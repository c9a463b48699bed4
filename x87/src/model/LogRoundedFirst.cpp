#include "model/LogRoundedFirst.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <type_traits>
#include <utility>

#include "model/LogTwo.h"
#include "model/Operand.h"
#include "model/Precise.h"
#include "model/Rounding.h"
#include "model/Transcendental.h"

namespace x87::model {

namespace {

constexpr int kLogBits = 68;

// |log2 x| rounded to nearest at 68 bits: significand (bit 67 its top) *
// 2^exponent, and its sign.
struct RoundedLog {
  bool negative;
  Uint128 significand;
  int exponent;
};

// A log's magnitude (times 2^scale) rounded to 68 bits, where the error of
// its W words leaves that decided (or `force`). For x != 1, |log2 x| >=
// 2^-64, and log2(1 + x) comes scaled to at least 1/2: eight words keep a
// relative precision of 2^-368.
template <int W>
std::optional<RoundedLog> RoundTo68(const Fixed<W>& log, bool force, int scale = 0) {
  const Fixed<W> m = log.Magnitude();
  int top = -1;
  for (int i = W - 1; i >= 0 && top < 0; --i)
    if (m.word[i] != 0) top = 64 * i + 63 - std::countl_zero(m.word[i]);
  if (top < 0) return std::nullopt;
  const int last = top - (kLogBits - 1);
  // Decided where the bits below the rounding bit, down to the error's
  // reach, are neither all zeros nor all ones.
  const int guardLow = kErrorBits + 1, guardHigh = last - 2;
  bool zero = force, one = force;
  for (int at = guardLow; at <= guardHigh && !force; at += 64) {
    const int count = std::min(64, guardHigh - at + 1);
    const std::uint64_t mask = count == 64 ? ~0ULL : (1ULL << count) - 1;
    const std::uint64_t bits = BitsFrom(m.word, at) & mask;
    zero |= bits != mask;
    one |= bits != 0;
  }
  if (!(zero && one)) return std::nullopt;
  Uint128 significand{BitsFrom(m.word, last + 64) & 0xF, BitsFrom(m.word, last)};
  int exponent = last - Fixed<W>::kFractionBits + scale;
  if ((BitsFrom(m.word, last - 1) & 1U) != 0) {
    significand = significand + Uint128{0, 1};
    if (significand.Bit(kLogBits)) {  // up to the next power of two
      significand = significand.ShiftRight(1);
      ++exponent;
    }
  }
  return RoundedLog{log.Negative(), significand, exponent};
}

// `log(width)`, a Fixed and the power of two it is scaled by, at three
// words, at eight where those leave it open (below 2^-42, or within
// 2^-108 of a midpoint).
template <typename Log>
RoundedLog FirstRounded(const Log& log) {
  const auto [narrow, narrowScale] = log(std::integral_constant<int, 3>());
  if (const auto r = RoundTo68(narrow, false, narrowScale)) return *r;
  const auto [wide, wideScale] = log(std::integral_constant<int, 8>());
  return *RoundTo68(wide, true, wideScale);
}

// The rounded log times y, rounded once: nothing where that is tiny or
// huge, which keeps the single rounding the unit's responses to underflow
// and overflow expect.
std::optional<ExtendedResult> TimesY(const RoundedLog& log, const Operand& uy, X87Flags denormal,
                                     RoundingControl rounding) {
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
  if (r.flags.Has(X87Flag::Underflow) || r.flags.Has(X87Flag::Overflow) ||
      r.value().BiasedExponent() == 0)
    return std::nullopt;
  return r;
}

X87Flags DenormalOf(const Operand& a, const Operand& b) {
  return a.kind == OperandClass::Denormal || b.kind == OperandClass::Denormal
             ? X87Flags(X87Flag::Denormal)
             : X87Flags();
}

}  // namespace

ExtendedResult YLog2XOfRoundedLog(Extended80 y, Extended80 x, ControlWord word) {
  const Operand ux = Classify(x), uy = Classify(y);
  if (!ux.IsFinite() || !uy.IsFinite() || ux.sign || ux.significand == Extended80::kIntegerBit)
    return YLog2X(y, x, word);
  const RoundedLog log = FirstRounded([&](auto width) {
    return std::pair{Log2Of<decltype(width)::value>({0, ux.significand}, ux.exponent - 63), 0};
  });
  if (const auto r = TimesY(log, uy, DenormalOf(ux, uy), word.Rounding())) return *r;
  return YLog2X(y, x, word);
}

// From 1/4 on the model forms 1 + x itself, and keeps the single rounding.
constexpr int kPlusOneBelow = -2;

ExtendedResult YLog2XPlus1OfRoundedLog(Extended80 y, Extended80 x, ControlWord word) {
  const Operand ux = Classify(x), uy = Classify(y);
  if (!ux.IsFinite() || !uy.IsFinite() || ux.exponent >= kPlusOneBelow)
    return YLog2XPlus1(y, x, word);
  // log2(1 + x) = x Log2Ratio(x): the ratio, near 1 / ln 2, times x's
  // significand as a fraction in [1/2, 1), scaled by x's power of two, so
  // that the relative precision holds however small x is.
  const RoundedLog log = FirstRounded([&](auto width) {
    constexpr int W = decltype(width)::value;
    const Fixed<W> d = Fixed<W>::FromScaled({0, ux.significand}, ux.exponent - 63);
    const Fixed<W> ratio = Log2Ratio(ux.sign ? -d : d);
    const Fixed<W> product = ratio * Fixed<W>::FromScaled({0, ux.significand}, -64);
    return std::pair{ux.sign ? -product : product, ux.exponent + 1};
  });
  if (const auto r = TimesY(log, uy, DenormalOf(ux, uy), word.Rounding())) return *r;
  return YLog2XPlus1(y, x, word);
}

}  // namespace x87::model
