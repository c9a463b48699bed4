// Compiled with -fno-math-errno, so that rintl and llrintl are the
// instructions frndint and fistp, inline.
#include "BareInstructions.h"

#include <benchmark/benchmark.h>
#include <fpu_control.h>

#include <cfenv>
#include <cstdint>
#include <cstring>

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

template <Bare op>
[[gnu::always_inline]] inline long double Step(long double a, long double b) {
  if constexpr (op == Bare::Add) return a + b;
  if constexpr (op == Bare::Subtract) return a - b;
  if constexpr (op == Bare::Multiply) return a * b;
  if constexpr (op == Bare::Divide) return a / b;
  if constexpr (op == Bare::RoundToIntegral) return __builtin_rintl(a);
  return static_cast<long double>(__builtin_llrintl(a));
}

// The same inside a function of an operation's shape, operands taken and
// the result returned by value, called through a pointer.
template <Bare op>
[[gnu::noinline]] long double Called(x87::Extended80 a, x87::Extended80 b) {
  return Step<op>(ToLong(a), ToLong(b));
}

template <Bare op>
void Batch(const x87::Extended80* a, const x87::Extended80* b, std::size_t count, BareForm form) {
  long double (*volatile const called)(x87::Extended80, x87::Extended80) = &Called<op>;
  for (std::size_t i = 0; i < count; ++i) {
    if (form == BareForm::Called) {
      benchmark::DoNotOptimize(called(a[i], b[i]));
      continue;
    }
    // StoreInt64 keeps the integer llrintl stores; the others their result.
    if constexpr (op == Bare::StoreInt64) {
      benchmark::DoNotOptimize(__builtin_llrintl(ToLong(a[i])));
    } else {
      benchmark::DoNotOptimize(Step<op>(ToLong(a[i]), ToLong(b[i])));
    }
  }
}

}  // namespace

void RunBare(Bare op, const x87::Extended80* a, const x87::Extended80* b, std::size_t count,
             x87::ControlWord word, BareForm form) {
  fpu_control_t saved = 0;
  _FPU_GETCW(saved);
  const fpu_control_t work = word.Bits() | x87::X87Flags::kAll;
  _FPU_SETCW(work);
  switch (op) {
    case Bare::Add:
      Batch<Bare::Add>(a, b, count, form);
      break;
    case Bare::Subtract:
      Batch<Bare::Subtract>(a, b, count, form);
      break;
    case Bare::Multiply:
      Batch<Bare::Multiply>(a, b, count, form);
      break;
    case Bare::Divide:
      Batch<Bare::Divide>(a, b, count, form);
      break;
    case Bare::RoundToIntegral:
      Batch<Bare::RoundToIntegral>(a, b, count, form);
      break;
    case Bare::StoreInt64:
      Batch<Bare::StoreInt64>(a, b, count, form);
      break;
  }
  // No flag left raised for the caller's word to find unmasked.
  std::feclearexcept(FE_ALL_EXCEPT);
  _FPU_SETCW(saved);
}

}  // namespace bench
