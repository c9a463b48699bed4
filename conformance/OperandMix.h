#pragma once

#include <cstdint>

#include "conformance/Case.h"

namespace conformance {

// Seeded operands for random cases: uniform bit patterns, values near
// integers and near halves, tiny and huge values, and every special
// encoding, with second operands often close to the first.
class OperandMix {
 public:
  explicit OperandMix(std::uint64_t seed) : state_(seed) {}

  Extended80 Next();
  // A case of `op` under the given controls, its expectation left empty.
  Case NextCase(Op op, PrecisionControl precision, RoundingControl rounding);

 private:
  // SplitMix64: a few multiplies a number, where the generator's cost
  // would otherwise bound the differential test.
  std::uint64_t Bits() {
    std::uint64_t z = state_ += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Below n by a multiply and a shift instead of a division.
  unsigned Below(unsigned n) { return static_cast<unsigned>(((Bits() >> 32) * n) >> 32); }
  Extended80 Uniform();
  Extended80 NearInteger(bool half, int maxWidth);
  Extended80 NearFormat(int minExponent, int maxExponent, int bits);
  Extended80 Tiny();
  Extended80 Huge();
  Extended80 Special();
  Extended80 Close(Extended80 to);
  std::uint64_t DoubleBits();
  std::uint32_t FloatBits();

  std::uint64_t state_;
};

}  // namespace conformance
