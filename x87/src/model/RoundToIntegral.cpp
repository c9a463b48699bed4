#include <algorithm>
#include <bit>

#include "model/Arithmetic.h"
#include "model/Nan.h"
#include "model/Operand.h"
#include "model/Rounding.h"

namespace x87::model {
namespace {

// NaNs, infinities and unsupported encodings, told apart by masks: an
// infinity stays as it is.
[[gnu::noinline]] ExtendedResult RoundNotFinite(Extended80 x) {
  const Rejection rejection = Rejected(x, TraitsOf(x));
  return {Choose(rejection.applies, rejection.value, x),
          FlagIf(rejection.invalid != 0, X87Flag::Invalid)};
}

// Every class of operand. Kept out of line, so that the fast path below
// needs no frame of its own.
[[gnu::noinline]] ExtendedResult RoundAnyClass(Extended80 x, ControlWord word) {
  const Operand ux = Classify(x);
  if (const auto rejected = RejectedOrNaN(x, ux)) return *rejected;
  if (ux.kind == OperandClass::Infinity || ux.kind == OperandClass::Zero) return {x, {}};
  X87Flags flags;
  if (ux.kind == OperandClass::Denormal) flags = X87Flag::Denormal;
  // From 2^63 up every value is an integer already.
  if (ux.exponent >= 63) return {x, flags};
  const Shifted integer =
      ShiftAndRound(Uint128{0, ux.significand}, false, 63 - ux.exponent, ux.sign, word.Rounding());
  if (integer.inexact) flags = flags | X87Flag::Precision;
  if (integer.kept.IsZero()) return {Zero(ux.sign), flags, false};  // the sign of zero is kept
  // At most 2^63 after rounding up, so it fits 64 bits.
  const std::uint64_t magnitude = integer.kept.lo;
  const int leading = std::countl_zero(magnitude);
  const auto field = static_cast<std::uint16_t>((ux.sign ? Extended80::kSignBit : 0) |
                                                (Extended80::kBias + 63 - leading));
  return {Extended80::FromBits(field, magnitude << leading), flags, integer.up};
}

}  // namespace

ExtendedResult RoundToIntegral(Extended80 x, ControlWord word) {
  if (NotFinite(x)) [[unlikely]]
    return RoundNotFinite(x);
  if (!IsNormal(x)) [[unlikely]]
    return RoundAnyClass(x, word);
  // A normal, the common case, rounded where it lies: the fraction's bits
  // cleared and a unit of the last integer place added when rounding up, so
  // that the value stays in its binade but for a carry out of it, and no
  // normalising shift follows. From 2^63 up nothing is cleared; below 1
  // everything is, the integer part 0 and even. The values' sizes are coin
  // tosses to a branch predictor, so masks select, with no branch on them.
  const int field = x.BiasedExponent();
  const int exponent = field - Extended80::kBias;
  const int cleared = std::clamp(63 - exponent, 0, 64);
  const std::uint64_t fractionMask = ~(~std::uint64_t{0} << (cleared & 63)) | Where(cleared == 64);
  const std::uint64_t half = (fractionMask >> 1) + 1;  // 1 where nothing is cleared: no fraction
  const std::uint64_t fraction = x.significand & fractionMask;
  const std::uint64_t kept = x.significand ^ fraction;
  const std::uint64_t unit = half << 1;  // 0 below 1, where the integer part is 0
  // Below a half the whole value is below the half bit, which is not among
  // the significand's.
  const bool belowHalf = exponent < -1;
  const bool up = RoundsUp(word.Rounding(), x.Negative(), ((fraction & half) != 0) & !belowHalf,
                           ((fraction & (half - 1)) != 0) | belowHalf, (kept & unit) != 0);
  const std::uint64_t sum = kept + (unit & Where(up));
  // Rounded up to the next power of two: out of the binade, or from below 1
  // to 1 (no unit to add there); nothing left: a zero, which keeps the sign.
  const bool carried = up && sum == 0;
  const unsigned carriedField =
      static_cast<unsigned>(Extended80::kBias + std::max(exponent, -1) + 1);
  const unsigned resultField = carried    ? carriedField
                               : sum == 0 ? 0U
                                          : static_cast<unsigned>(field);
  return {Extended80::FromBits(
              static_cast<std::uint16_t>((x.signExponent & Extended80::kSignBit) | resultField),
              carried ? Extended80::kIntegerBit : sum),
          FlagIf(fraction != 0, X87Flag::Precision), up};
}

}  // namespace x87::model
