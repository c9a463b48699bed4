#pragma once

// What sine, cosine and tangent share: their operands' special cases and
// the series of the reduced argument.
#include <optional>

#include "model/Nan.h"
#include "model/Operand.h"
#include "model/PiReduction.h"
#include "model/Precise.h"
#include "model/Transcendental.h"

namespace x87::model {

// Below 2^-100 a sine or tangent is its argument, a cosine 1, but for less
// than a 2^-64th of the last bit: that side decides the rounding. At least
// that, the series at 512 bits settles where 128 do not.
inline constexpr int kBesideExactBelow = -100;

// NaNs, unsupported encodings, infinities, zeros and |x| >= 2^63, as the
// processor does them; nothing for a number to evaluate. A zero is its own
// sine and tangent with no flag, its cosine 1; an infinity is invalid (the
// indefinite, C2 clear); from 2^63 on the operand stays, C2 set, no flag.
inline std::optional<TrigonometricResult> TrigonometricSpecial(Extended80 x, const Operand& ux,
                                                               bool cosine) {
  if (const auto rejected = RejectedOrNaN(x, ux)) return TrigonometricResult{*rejected};
  if (ux.kind == OperandClass::Infinity) return TrigonometricResult{{kIndefinite, X87Flag::Invalid}};
  if (ux.kind == OperandClass::Zero)
    return TrigonometricResult{cosine ? ExtendedResult(Extended80::FromBits(0x3FFF, 1ULL << 63))
                                      : ExtendedResult(x)};
  if (ux.exponent >= 63) return TrigonometricResult{{x}, true};
  return std::nullopt;
}

// A denormal operand raises DE beside the result's own flags.
inline ExtendedResult WithDenormal(ExtendedResult r, const Operand& ux) {
  if (ux.kind == OperandClass::Denormal) r.flags = r.flags | X87Flag::Denormal;
  return r;
}

// sin(r) / r and cos(r) for |r| <= P66/4: their Taylor series in r^2.
template <int W>
struct SineCosineSeries {
  Fixed<W> sineOverR;
  Fixed<W> cosine;
};
template <int W>
SineCosineSeries<W> SeriesOf(const Reduced& r) {
  const Fixed<W> x = Fixed<W>::FromScaled(r.magnitude, r.exponent);
  const Fixed<W> z = x * x;
  Fixed<W> sine, cosine;
  // a = z^n / (2n)!, b = z^n / (2n + 1)!
  Fixed<W> a = Fixed<W>::Integer(1);
  for (std::uint64_t n = 0; !a.IsZero(); ++n) {
    const Fixed<W> b = a.Over(2 * n + 1);
    if (n % 2 == 0) {
      cosine = cosine + a;
      sine = sine + b;
    } else {
      cosine = cosine - a;
      sine = sine - b;
    }
    a = (b * z).Over(2 * n + 2);
  }
  return {sine, cosine};
}

}  // namespace x87::model
