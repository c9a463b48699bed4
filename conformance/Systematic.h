#pragma once

#include <functional>

#include "conformance/Case.h"

namespace conformance {

// The systematic level of the generator, in the manner of TestFloat: every
// operation under every precision and rounding, on every combination of a
// set of exponents (both ends of each precision's range, around 1, the
// denormals, the infinities and NaNs) with a set of significand patterns
// (single bits, runs of ones, halfway and sticky-only tails at 24, 53 and 64
// bits, unsupported encodings), both signs. Binary operations pair a
// smaller set of both, all pairs. `visit` sees each case, its expectation
// left empty, always in the same order.
void ForEachSystematicCase(const std::function<void(const Case&)>& visit);

}  // namespace conformance
