// y log2 x (fyl2x). Near x = 1, where log2 x is small, it is taken as
// (x - 1) times log2(x) / (x - 1), x - 1 exact, so that its relative
// precision holds; a power of two gives the exact product y k.
#include "model/LogTwo.h"
#include "model/Nan.h"
#include "model/Operand.h"
#include "model/Transcendental.h"

namespace x87::model {

namespace {

constexpr Extended80 kOneValue = Extended80::FromBits(0x3FFF, Extended80::kIntegerBit);

template <int W>
std::optional<ExtendedResult> LogOf(const Operand& uy, const Operand& ux, RoundingControl rounding,
                                    bool force) {
  const int ey = uy.exponent - 63;
  if (ux.exponent == 0 || ux.exponent == -1) {
    // x in [1/2, 2): x - 1 = difference * 2^(ux.exponent - 63) exactly.
    const bool below = ux.exponent == -1;
    const std::uint64_t difference =
        below ? 0 - ux.significand : ux.significand - Extended80::kIntegerBit;
    const Fixed<W> d = Fixed<W>::FromScaled({0, difference}, ux.exponent - 63);
    if (d.IsZero()) return std::nullopt;  // x = 1: left to the caller
    // |x - 1| below 1/2 only from sqrt(2)/2 on: below that, the general way.
    if (!below || ux.significand > 0xB504F333F9DE6484ULL) {
      const Fixed<W> ratio = Log2Ratio(below ? -d : d);
      return RoundIfDecided(uy.sign != below,
                            TimesExact(ratio, MultiplyWide(uy.significand, difference),
                                       ey + ux.exponent - 63, kErrorBits),
                            rounding, force);
    }
  }
  const Fixed<W> log = Log2Of<W>({0, ux.significand}, ux.exponent - 63);
  return RoundIfDecided(uy.sign != log.Negative(),
                        TimesExact(log, {0, uy.significand}, ey, kErrorBits), rounding, force);
}

}  // namespace

// The special operands as the processor does them: a negative x is
// invalid; x = 0 gives an infinity of the opposite sign to y with ZE (no
// DE for a denormal y), invalid for y = 0; x = +inf an infinity of y's
// sign, invalid for y = 0; an infinite y an infinity, invalid for x = 1; a
// zero y a zero of sign y xor (x < 1); x = 1 a zero of y's sign, exact.
ExtendedResult YLog2X(Extended80 y, Extended80 x, ControlWord word) {
  const Operand ux = Classify(x), uy = Classify(y);
  if (const auto rejected = RejectedOrNaN(x, ux, y, uy)) return *rejected;
  const X87Flags denormalX = ux.kind == OperandClass::Denormal ? X87Flag::Denormal : X87Flags();
  const X87Flags denormalY = uy.kind == OperandClass::Denormal ? X87Flag::Denormal : X87Flags();
  const bool xZero = ux.kind == OperandClass::Zero, yZero = uy.kind == OperandClass::Zero;
  const bool yInfinite = uy.kind == OperandClass::Infinity;
  if (ux.sign && !xZero) return {kIndefinite, X87Flag::Invalid};
  if (xZero) {
    if (yZero) return {kIndefinite, X87Flag::Invalid};
    return {Infinity(!uy.sign), yInfinite ? X87Flags() : X87Flags(X87Flag::ZeroDivide)};
  }
  if (ux.kind == OperandClass::Infinity) {
    if (yZero) return {kIndefinite, X87Flag::Invalid};
    return {Infinity(uy.sign), denormalY};
  }
  const bool one = x == kOneValue;
  const bool belowOne = ux.exponent < 0;
  if (yInfinite) {
    if (one) return {kIndefinite, X87Flag::Invalid};
    return {Infinity(uy.sign != belowOne), denormalX};
  }
  if (yZero) return {Zero(uy.sign != (belowOne && !one)), denormalX};
  if (one) return {Zero(uy.sign), denormalY};
  const X87Flags denormal = denormalX | denormalY;
  const RoundingControl rounding = word.Rounding();
  if (ux.significand == Extended80::kIntegerBit)
    return PowerOfTwoLog(uy, ux.exponent, rounding, denormal);
  ExtendedResult r = FirstDecided([&](auto width, bool force) {
    return LogOf<decltype(width)::value>(uy, ux, rounding, force);
  });
  r.flags = r.flags | denormal;
  return r;
}

}  // namespace x87::model
