#pragma once

// What the host's value calls and its engine share: the 80-bit memory image
// that fldt and fstpt move, and the condition codes of a stored status word.
#include <cstdint>

#include "x87/Extended80.h"

#if !defined(__x86_64__) && !defined(__i386__)
#error "the host's x87 unit needs an x86 processor"
#endif

namespace x87::host {

// The 80-bit memory image: significand in bytes 0-7, sign and exponent in 8-9.
// Aligned to 16 bytes so that the 10-byte operand of fldt and fstpt never
// straddles a cache line, which would slow the access the benchmark times.
struct alignas(16) Image {
  std::uint64_t significand;
  std::uint16_t signExponent;
};

inline Image ToImage(Extended80 x) { return {x.significand, x.signExponent}; }
inline Extended80 FromImage(const Image& image) {
  return Extended80::FromBits(image.signExponent, image.significand);
}

// The condition codes: C0 bit 8, C1 bit 9, C2 bit 10, C3 bit 14.
constexpr bool C0(std::uint16_t status) { return ((status >> 8) & 1U) != 0; }
constexpr bool C1(std::uint16_t status) { return ((status >> 9) & 1U) != 0; }
constexpr bool C2(std::uint16_t status) { return ((status >> 10) & 1U) != 0; }
constexpr bool C3(std::uint16_t status) { return ((status >> 14) & 1U) != 0; }

}  // namespace x87::host
