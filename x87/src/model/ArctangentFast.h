#pragma once

// fpatan's arctangent: the series the exact evaluations and the fast one's
// table share, and the fast evaluation, which fpatan and its variant with
// the ratio rounded first both take.
#include "model/Precise.h"
#include "model/Uint128.h"
#include "x87/ControlWord.h"
#include "x87/X87Engine.h"

namespace x87::model {

// The sum of (-1)^n z^n / (2n + 1): atan(q) / q at z = q^2 < 1/4.
template <int W>
Fixed<W> ArctangentRatio(const Fixed<W>& z) {
  static const PowerSeries<W> series(2, [](int n) {
    const Fixed<W> c = Fixed<W>::Integer(1).Over(static_cast<std::uint64_t>(2 * n + 1));
    return n % 2 == 0 ? c : -c;
  });
  return series(z);
}

// How many quarters of pi a quadrant's value adds or takes from atan(q):
// the angle is (quarters * pi/4) + sign * atan(q).
struct Placement {
  int quarters;
  bool subtract;
};

// The angle for q = rho 2^shift, rho Q126 in (1/2, 2] at most a unit below
// the exact ratio, shift <= 0, q <= 1, rounded: `decided` false where the
// error bound leaves the rounding open (the result then meaningless).
ExtendedResult FastAngle(bool negative, Uint128 rho, int shift, Placement place,
                         RoundingControl rounding, bool& decided);

}  // namespace x87::model
