// Square root: the 64-bit integer root of a 128-bit radicand, with the
// remainder deciding the round bit and the sticky bits; rounded once.
#include "model/Arithmetic.h"
#include "model/Nan.h"
#include "model/Operand.h"
#include "model/Rounding.h"

namespace x87::model {
namespace {

// floor(sqrt(radicand)) for a radicand in [2^126, 2^128), one bit at a time.
std::uint64_t IntegerRoot(Uint128 radicand) {
  std::uint64_t root = 0;
  for (int bit = 63; bit >= 0; --bit) {
    const std::uint64_t trial = root | 1ULL << bit;
    if (!(radicand < MultiplyWide(trial, trial))) root = trial;
  }
  return root;
}

}  // namespace

ExtendedResult SquareRoot(Extended80 x, ControlWord word) {
  const Operand ux = Classify(x);
  if (const auto rejected = RejectedOrNaN(x, ux)) return *rejected;
  if (ux.kind == OperandClass::Zero) return {x, {}};
  if (ux.sign) return {kIndefinite, X87Flag::Invalid};
  if (ux.kind == OperandClass::Infinity) return {x, {}};
  X87Flags flags;
  if (ux.kind == OperandClass::Denormal) flags = X87Flag::Denormal;

  // x = significand * 2^k; shift the significand up by 63 or 64 to make the
  // remaining power of two even, so that it halves exactly.
  const int k = ux.exponent - 63;
  const int shift = (k & 1) != 0 ? 63 : 64;
  const Uint128 radicand = Uint128{0, ux.significand}.ShiftLeft(shift);
  const std::uint64_t root = IntegerRoot(radicand);
  // radicand - root^2 is at most 2 root; above root, the root's next bit is
  // set. The exact root is never halfway: an integer and a half squared is
  // no integer.
  const Uint128 remainder = radicand - MultiplyWide(root, root);
  const bool roundBit = Uint128{0, root} < remainder;
  const Extended80 value =
      RoundAndPack(false, 63 + (k - shift) / 2, Uint128{root, roundBit ? 1ULL << 63 : 0},
                   !remainder.IsZero(), SignificandBits(word.Precision()), word.Rounding(), flags);
  return {value, flags};
}

}  // namespace x87::model
