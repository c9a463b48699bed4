#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "conformance/Case.h"

namespace conformance {

// The transcendental table: for each of the eight, seeded random operands
// from its domains, with the edges of the trigonometric reduction, the
// range limits and the special operands beside them.
//
// Domains (by name):
//   below-1, to-2^10, to-2^63, beyond-2^63
//                 the trigonometric ones: |x| < 1, [1, 2^10), [2^10, 2^63),
//                 and out of range, |x| >= 2^63 (C2)
//   own           the functions' own: f2xm1 |x| <= 1; fyl2x x > 0;
//                 fyl2xp1 |x| < 1 - sqrt(2)/2; fpatan any finite x and y
//   edges         x next to k P66/2 (P66 = 0x3.243F6A8885A308D3, the
//                 processor's pi) for small and random k: the value nearest
//                 it and its neighbours one ulp each way
//   limits        2^63 and its neighbours, 2^64, the largest finite value;
//                 f2xm1's 1 and fyl2xp1's bound and their neighbours
//   specials      zeros, denormals, infinities, NaNs, unsupported encodings
//                 and small whole values, and for the functions of two every
//                 pair of them
// The random domains are COUNT cases each under each rounding (PC 64: the
// precision control does not apply to these); edges and limits under every
// rounding, specials under every rounding and PC 24 and 53 too (the pairs
// under PC 64 and round to nearest alone).
std::vector<std::string_view> TranscendentalDomains();

// Every case for `seed` and `count`, its expectation left empty, with the
// name of its domain, always in the same order: the domains of one
// operation in the order above, the operations in the list's.
void ForEachTranscendentalCase(std::uint64_t seed, std::uint64_t count,
                               const std::function<void(const Case&, std::string_view)>& visit);

}  // namespace conformance
