#pragma once

#include <cstdint>
#include <random>

#include "numeric/cases/Case.h"

namespace numeric::cases {

// Seeded operands for random cases: uniform bit patterns, values near
// integers and near halves, tiny and huge values, and every special
// encoding, with second operands often close to the first.
class OperandMix {
 public:
  explicit OperandMix(std::uint64_t seed) : random_(seed) {}

  Extended80 Next();
  // A case of `op` under the given controls, its expectation left empty.
  Case NextCase(Op op, PrecisionControl precision, RoundingControl rounding);

 private:
  std::uint64_t Bits() { return random_(); }
  unsigned Below(unsigned n) { return static_cast<unsigned>(random_() % n); }
  Extended80 Uniform();
  Extended80 NearInteger(bool half, int maxWidth);
  Extended80 NearFormat(int minExponent, int maxExponent, int bits);
  Extended80 Tiny();
  Extended80 Huge();
  Extended80 Special();
  Extended80 Close(Extended80 to);
  std::uint64_t DoubleBits();
  std::uint32_t FloatBits();

  std::mt19937_64 random_;
};

}  // namespace numeric::cases
