// 2^x - 1 (f2xm1): x ln 2 times the series of (e^t - 1) / t at t = x ln 2,
// so that the result keeps its relative precision however small x is.
#include "model/Nan.h"
#include "model/Operand.h"
#include "model/Precise.h"
#include "model/Transcendental.h"

namespace x87::model {

namespace {

template <int W>
std::optional<ExtendedResult> PowerOf(const Operand& ux, RoundingControl rounding, bool force,
                                      int bias) {
  const Fixed<W> x = Fixed<W>::FromScaled({0, ux.significand}, ux.exponent - 63);
  const Fixed<W> t = (ux.sign ? -x : x) * Ln2<W>();
  // Sum over n of t^n / (n + 1)!, |t| <= ln 2.
  static const PowerSeries<W> series(0, [](int n) {
    Fixed<W> c = Fixed<W>::Integer(1);
    for (int i = 2; i <= n + 1; ++i) c = c.Over(static_cast<std::uint64_t>(i));
    return c;
  });
  return RoundIfDecided(
      ux.sign,
      TimesExact(series(t) * Ln2<W>(), {0, ux.significand}, ux.exponent - 63 + bias, kErrorBits),
      rounding, force);
}

}  // namespace

// As the processor does them: a zero is its own result with no flag; an
// infinity gives +inf or -1 with none; beyond [-1, 1] the operand stays,
// with PE. 1 and -1 give 1 (C1 set) and -0.5, with PE. A denormal is
// computed as any number (x ln 2, rounded on the denormal grid, with DE).
ExtendedResult TwoToXMinusOne(Extended80 x, ControlWord word, int bias) {
  const Operand ux = Classify(x);
  if (const auto rejected = RejectedOrNaN(x, ux)) return *rejected;
  if (ux.kind == OperandClass::Zero) return {x};
  if (ux.kind == OperandClass::Infinity)
    return {ux.sign ? Extended80::FromBits(0xBFFF, Extended80::kIntegerBit) : x};
  // |x| >= 1
  const bool one = ux.exponent == 0 && ux.significand == Extended80::kIntegerBit;
  if (ux.exponent >= 0) {
    if (!one) return {x, X87Flag::Precision};
    return ux.sign ? ExtendedResult(Extended80::FromBits(0xBFFE, Extended80::kIntegerBit),
                                    X87Flag::Precision)
                   : ExtendedResult(x, X87Flag::Precision, true);
  }
  const RoundingControl rounding = word.Rounding();
  ExtendedResult r = FirstDecided([&](auto width, bool force) {
    return PowerOf<decltype(width)::value>(ux, rounding, force, bias);
  });
  if (ux.kind == OperandClass::Denormal) r.flags = r.flags | X87Flag::Denormal;
  return r;
}

}  // namespace x87::model
