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

// Below 2^-100 a sine is its argument, a cosine 1, but for less than a
// 2^-64th of the last bit: that side decides the rounding. From there up,
// the series at 512 bits settles where 128 do not.
inline constexpr int kBesideExactBelow = -100;

// NaNs, unsupported encodings, infinities, zeros and |x| >= 2^63, as the
// processor does them; nothing for a number to evaluate. A zero is its own
// sine and tangent with no flag, its cosine 1; an infinity is invalid (the
// indefinite, C2 clear); from 2^63 on the operand stays, C2 set, no flag.
inline std::optional<TrigonometricResult> TrigonometricSpecial(Extended80 x, const Operand& ux,
                                                               bool cosine) {
  if (const auto rejected = RejectedOrNaN(x, ux)) return TrigonometricResult{*rejected};
  if (ux.kind == OperandClass::Infinity)
    return TrigonometricResult{{kIndefinite, X87Flag::Invalid}};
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

// sin(r) / r and cos(r) for |r| <= P66/4: their Taylor series in r^2,
// each evaluated only where wanted.
template <int W>
Fixed<W> Factorial(int first, int n, int step) {
  Fixed<W> c = Fixed<W>::Integer(1);
  for (int i = 0; i < n; ++i)
    for (int j = 1; j <= step; ++j) c = c.Over(static_cast<std::uint64_t>(first + step * i + j));
  return c;
}
template <int W>
Fixed<W> SquareOf(const Reduced& r) {
  const Fixed<W> x = Fixed<W>::FromScaled(r.magnitude, r.exponent);
  return x * x;
}
template <int W>
Fixed<W> SineOverR(const Fixed<W>& z) {
  static const PowerSeries<W> series(0, [](int n) {
    const Fixed<W> c = Factorial<W>(1, n, 2);  // 1 / (2n + 1)!
    return n % 2 == 0 ? c : -c;
  });
  return series(z);
}
template <int W>
Fixed<W> CosineOf(const Fixed<W>& z) {
  static const PowerSeries<W> series(0, [](int n) {
    const Fixed<W> c = Factorial<W>(0, n, 2);  // 1 / (2n)!
    return n % 2 == 0 ? c : -c;
  });
  return series(z);
}

}  // namespace x87::model
