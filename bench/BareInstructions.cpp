// Compiled with -fno-math-errno and -ffinite-math-only, so that rintl,
// llrintl, irintl, sqrtl and remainderl are the instructions frndint, fistp,
// fsqrt and fprem1, inline, and with SSE3, so that a truncating conversion is
// fisttp. The transcendental instructions, which the compiler writes only as
// library calls, are written out. The results are only kept, never looked at, so no infinity or NaN
// among the operands is mistaken.
#include "BareInstructions.h"

#include <benchmark/benchmark.h>
#include <fpu_control.h>

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <utility>

namespace bench {
namespace {

// The 80-bit memory image: significand in bytes 0-7, sign and exponent in
// 8-9, as an extended long double holds it.
long double ToLong(x87::Extended80 x) {
  struct alignas(16) Image {
    std::uint64_t significand;
    std::uint16_t signExponent;
  };
  static_assert(sizeof(Image) >= sizeof(long double));
  const Image image{x.significand, x.signExponent};
  long double v;
  std::memcpy(&v, &image, sizeof v);
  return v;
}

template <class To>
To BitsAs(std::uint64_t raw) {
  To value;
  std::memcpy(&value, &raw, sizeof value);
  return value;
}

// The transcendentals, which no compiler writes for a math call: ST(0) = a,
// ST(1) = b, and the two-operand ones pop ST(0) into ST(1).
template <Bare op>
[[gnu::always_inline]] inline long double Transcendental(long double a, long double b) {
  long double r;
  if constexpr (op == Bare::Arctangent) asm("fpatan" : "=t"(r) : "0"(a), "u"(b) : "st(1)");
  if constexpr (op == Bare::TwoToXMinusOne) asm("f2xm1" : "=t"(r) : "0"(a));
  if constexpr (op == Bare::YLog2X) asm("fyl2x" : "=t"(r) : "0"(a), "u"(b) : "st(1)");
  if constexpr (op == Bare::YLog2XPlus1) asm("fyl2xp1" : "=t"(r) : "0"(a), "u"(b) : "st(1)");
  static_cast<void>(b);
  return r;
}

// The instruction's result as the operation gives it: an extended value, a
// store's value in its format, an integer, or a compare's two conditions.
template <Bare op>
[[gnu::always_inline]] inline auto Step(long double a, long double b, std::uint64_t raw) {
  if constexpr (op == Bare::Add) return a + b;
  if constexpr (op == Bare::Subtract) return a - b;
  if constexpr (op == Bare::Multiply) return a * b;
  if constexpr (op == Bare::Divide) return a / b;
  if constexpr (op == Bare::RoundToIntegral) return __builtin_rintl(a);
  if constexpr (op == Bare::StoreInt64) return __builtin_llrintl(a);
  if constexpr (op == Bare::StoreInt32) return __builtin_irintl(a);
  if constexpr (op == Bare::StoreTruncatedInt64) return static_cast<long long>(a);
  if constexpr (op == Bare::SquareRoot) return __builtin_sqrtl(a);
  if constexpr (op == Bare::StoreFloat) return static_cast<float>(a);
  if constexpr (op == Bare::StoreDouble) return static_cast<double>(a);
  if constexpr (op == Bare::LoadFloat)
    return static_cast<long double>(BitsAs<float>(static_cast<std::uint32_t>(raw)));
  if constexpr (op == Bare::LoadDouble) return static_cast<long double>(BitsAs<double>(raw));
  if constexpr (op == Bare::LoadInt32)
    return static_cast<long double>(static_cast<std::int32_t>(raw));
  if constexpr (op == Bare::LoadInt64)
    return static_cast<long double>(static_cast<std::int64_t>(raw));
  if constexpr (op == Bare::Compare) return static_cast<int>(a < b) | static_cast<int>(a == b) << 1;
  if constexpr (op == Bare::IeeePartialRemainder) return __builtin_remainderl(a, b);
  if constexpr (op == Bare::Sine || op == Bare::Cosine) {
    if constexpr (op == Bare::Sine) asm("fsin" : "+t"(a));
    if constexpr (op == Bare::Cosine) asm("fcos" : "+t"(a));
    return a;
  }
  // Two registers: the cosine pushed above the sine, 1.0 above the tangent.
  if constexpr (op == Bare::SineCosine || op == Bare::Tangent) {
    long double top, below;
    if constexpr (op == Bare::SineCosine) asm("fsincos" : "=t"(top), "=u"(below) : "0"(a));
    if constexpr (op == Bare::Tangent) asm("fptan" : "=t"(top), "=u"(below) : "0"(a));
    return std::pair{top, below};
  }
  if constexpr (op == Bare::Arctangent || op == Bare::TwoToXMinusOne || op == Bare::YLog2X ||
                op == Bare::YLog2XPlus1)
    return Transcendental<op>(a, b);
}

// The same inside a function of an operation's shape, operands taken and
// the result returned by value, called through a pointer.
template <Bare op>
[[gnu::noinline]] auto Called(x87::Extended80 a, x87::Extended80 b, std::uint64_t raw) {
  return Step<op>(ToLong(a), ToLong(b), raw);
}

template <Bare op>
void Batch(BareOperands operands, std::size_t count, BareForm form) {
  const auto called = &Called<op>;
  decltype(called) volatile opaque = called;
  for (std::size_t i = 0; i < count; ++i) {
    if (form == BareForm::Called) {
      benchmark::DoNotOptimize(opaque(operands.a[i], operands.b[i], operands.raw[i]));
    } else {
      benchmark::DoNotOptimize(
          Step<op>(ToLong(operands.a[i]), ToLong(operands.b[i]), operands.raw[i]));
    }
  }
}

template <Bare... ops>
void Dispatch(Bare op, BareOperands operands, std::size_t count, BareForm form) {
  ((op == ops ? Batch<ops>(operands, count, form) : void()), ...);
}

}  // namespace

void RunBare(Bare op, BareOperands operands, std::size_t count, x87::ControlWord word,
             BareForm form) {
  fpu_control_t saved = 0;
  _FPU_GETCW(saved);
  const fpu_control_t work = word.Bits() | x87::X87Flags::kAll;
  _FPU_SETCW(work);
  using enum Bare;
  Dispatch<Add, Subtract, Multiply, Divide, RoundToIntegral, StoreInt64, StoreInt32,
           StoreTruncatedInt64, SquareRoot, StoreFloat, StoreDouble, LoadFloat, LoadDouble,
           LoadInt32, LoadInt64, Compare, IeeePartialRemainder, Sine, Cosine, SineCosine, Tangent>(
      op, operands, count, form);
  Dispatch<Arctangent, TwoToXMinusOne, YLog2X, YLog2XPlus1>(op, operands, count, form);
  // No flag left raised for the caller's word to find unmasked.
  std::feclearexcept(FE_ALL_EXCEPT);
  _FPU_SETCW(saved);
}

}  // namespace bench
