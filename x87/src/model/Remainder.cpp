// The partial remainder: exact, and complete when the exponents differ by
// less than 64.
#include <array>
#include <bit>
#include <cstdint>

#include "model/Arithmetic.h"
#include "model/Nan.h"
#include "model/Operand.h"
#include "model/Rounding.h"

namespace x87::model {
namespace {

// a itself, as the hardware writes it back: a pseudo-denormal comes out as
// the normal of the same value.
RemainderResult Unchanged(Extended80 a, const Operand& ua, X87Flags flags) {
  if (ua.kind != OperandClass::Denormal) return {a, 0, false, flags};
  const ExtendedResult r = RoundAndPack(ua.sign, ua.exponent, Uint128{ua.significand, 0}, false, 64,
                                        RoundingControl::NearestEven, flags);
  return {r.value(), 0, false, r.flags};
}

// How many quotient bits an incomplete reduction takes, for an exponent
// difference of 64 or more: the processor chooses. 32 + difference mod 32
// leaves a difference that is a multiple of 32; 63 reduces as far as one
// step can.
int PartialShift(int difference, IncompleteQuotientBits bits) {
  if (bits == IncompleteQuotientBits::SixtyThree) return 63;
  return 32 + difference % 32;
}

// a rem b for a finite a and a finite, nonzero b, `flags` raised before.
// Inline in each caller, so that the C interface's converts its result with
// no call between.
[[gnu::always_inline]] inline RemainderResult Reduce(Extended80 a, const Operand& ua, const Operand& ub, bool nearest,
                       X87Flags flags, const ProcessorRules& rules) {
  const int difference = ua.exponent - ub.exponent;
  bool negative = ua.sign;
  std::uint64_t quotient = 0;
  // In units of 2^(unit); below b's significand, so one word holds it.
  std::uint64_t remainder = 0;
  bool incomplete = false;
  int unit = ub.exponent - 63;
  if (difference < 0) {
    // |a| < |b|: the truncated quotient is 0; the nearest is 1 when |a| is
    // above |b| / 2, which takes a difference of -1 and a larger significand.
    if (!nearest || difference < -1 || ua.significand <= ub.significand)
      return Unchanged(a, ua, flags);
    quotient = 1;
    negative = !negative;
    unit = ua.exponent - 63;
    remainder = ub.significand - (ua.significand - ub.significand);
  } else {
    // The dividend shifts by at most 63 when the reduction is complete; a
    // larger difference is reduced by part of it only (see below).
    int shift = difference;
    if (difference >= 64) {
      incomplete = true;
      shift = PartialShift(difference, rules.incompleteQuotientBits);
      unit += difference - shift;
    }
    // The quotient's bit at 2^shift first, so that the rest fits 64 bits.
    const bool top = ua.significand >= ub.significand;
    const std::uint64_t low = top ? ua.significand - ub.significand : ua.significand;
    std::uint64_t rest = 0;
    quotient = DivideWide(Uint128{0, low}.ShiftLeft(shift), ub.significand, rest);
    if (top) quotient += 1ULL << shift;
    remainder = rest;
    if (nearest && !incomplete) {
      // Round the quotient to nearest, ties to even: then a - q b is negative.
      // Twice the remainder against the divisor, in one word.
      const std::uint64_t complement = ub.significand - remainder;
      if (remainder > complement || (remainder == complement && (quotient & 1U) != 0)) {
        ++quotient;
        remainder = complement;
        negative = !negative;
      }
    }
  }
  const bool reported = !incomplete || rules.incompleteReportsQuotient;
  const unsigned low = reported ? static_cast<unsigned>(quotient & 7U) : 0U;
  if (remainder == 0) return {Zero(ua.sign), low, incomplete, flags};
  // Exact: the remainder lies on the grid of the smaller of the operands'
  // last places, which every smaller extended value shares.
  const int leading = std::countl_zero(remainder);
  const ExtendedResult r =
      RoundAndPack(negative, unit + 63 - leading, Uint128{remainder << leading, 0}, false, 64,
                   RoundingControl::NearestEven, flags);
  return {r.value(), low, incomplete, r.flags};
}

// Every class of operand.
[[gnu::noinline]] RemainderResult RemainderAnyClass(Extended80 a, Extended80 b, bool nearest,
                                                    const ProcessorRules& rules) {
  const Operand ua = Classify(a), ub = Classify(b);
  if (const auto rejected = RejectedOrNaN(a, ua, b, ub))
    return {rejected->value(), 0, false, rejected->flags};
  // No denormal flag beside invalid.
  if (ua.kind == OperandClass::Infinity || ub.kind == OperandClass::Zero)
    return {kIndefinite, 0, false, X87Flag::Invalid};
  X87Flags flags;
  if (ua.kind == OperandClass::Denormal || ub.kind == OperandClass::Denormal)
    flags = X87Flag::Denormal;
  if (ua.kind == OperandClass::Zero || ub.kind == OperandClass::Infinity)
    return Unchanged(a, ua, flags);

  return Reduce(a, ua, ub, nearest, flags, rules);
}

// NaNs, infinities and unsupported encodings, told apart by masks: an
// infinite dividend is invalid; a finite one over an infinity stays as it is.
[[gnu::noinline]] RemainderResult RemainderNotFinite(Extended80 a, Extended80 b, bool nearest,
                                                     const ProcessorRules& rules) {
  const Traits ta = TraitsOf(a), tb = TraitsOf(b);
  const Rejection rejection = Rejected(a, ta, b, tb, rules);
  const std::uint64_t invalid = ~rejection.applies & ta.infinite;
  // A denormal over an infinity is written back normalised: the general path.
  if ((~rejection.applies & ~invalid & ta.denormal) != 0) return RemainderAnyClass(a, b, nearest, rules);
  return {Choose(rejection.applies, rejection.value, Choose(invalid, kIndefinite, a)), 0, false,
          FlagIf((rejection.invalid | invalid) != 0, X87Flag::Invalid)};
}

// The remainder of any operands: inline in both of the calls below.
[[gnu::always_inline]] inline RemainderResult Remainder(Extended80 a, Extended80 b, bool nearest,
                                                        const ProcessorRules& rules) {
  if (NotFinite(a) || NotFinite(b)) [[unlikely]]
    return RemainderNotFinite(a, b, nearest, rules);
  // Two normals, the common case, without the class tests.
  if (!IsNormal(a) || !IsNormal(b)) [[unlikely]]
    return RemainderAnyClass(a, b, nearest, rules);
  return Reduce(
      a,
      {OperandClass::Normal, a.Negative(), a.BiasedExponent() - Extended80::kBias, a.significand},
      {OperandClass::Normal, b.Negative(), b.BiasedExponent() - Extended80::kBias, b.significand},
      nearest, {}, rules);
}

// The condition codes by the quotient's low three bits and whether the
// reduction is incomplete (bit 3): one load rather than four tests.
constexpr auto kRemainderCodes = [] {
  std::array<std::uint16_t, 16> codes{};
  for (unsigned i = 0; i < codes.size(); ++i)
    codes[i] = static_cast<std::uint16_t>(
        ((i & 4U) != 0 ? X87_C0 : 0U) | ((i & 2U) != 0 ? X87_C3 : 0U) |
        ((i & 1U) != 0 ? X87_C1 : 0U) | ((i & 8U) != 0 ? X87_C2 : 0U));
  return codes;
}();

}  // namespace

RemainderResult PartialRemainder(Extended80 a, Extended80 b, bool nearest,
                                 const ProcessorRules& rules) {
  return Remainder(a, b, nearest, rules);
}

x87_result PartialRemainderWithStatus(Extended80 a, Extended80 b, bool nearest) {
  const RemainderResult r = Remainder(a, b, nearest, kAmdZen3);
  const unsigned index = (r.quotient & 7U) | (r.incomplete ? 8U : 0U);
  return {r.significand, r.signExponent,
          static_cast<std::uint16_t>(r.flags.Bits() | kRemainderCodes[index])};
}

}  // namespace x87::model
