#include "SoftFloatCalls.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

// The library's own makefiles for 64-bit hosts build it with the 64-bit
// integer interface, which the header declares only when told; and its
// build's platform.h says the byte order, without which the header lays
// out the extended value's fields the other way round.
#ifndef SOFTFLOAT_FAST_INT64
#define SOFTFLOAT_FAST_INT64
#endif
extern "C" {
#include <platform.h>
#include <softfloat.h>
}

namespace bench {
namespace {

extFloat80_t In(x87::Extended80 x) {
  extFloat80_t value;
  value.signif = x.significand;
  value.signExp = x.signExponent;
  return value;
}

using conformance::Op;

template <Op op>
[[gnu::always_inline]] inline auto Call(x87::Extended80 a, x87::Extended80 b, std::uint64_t raw) {
  if constexpr (op == Op::Add) return extF80_add(In(a), In(b));
  if constexpr (op == Op::Sub) return extF80_sub(In(a), In(b));
  if constexpr (op == Op::Mul) return extF80_mul(In(a), In(b));
  if constexpr (op == Op::Div) return extF80_div(In(a), In(b));
  if constexpr (op == Op::Rint) return extF80_roundToInt(In(a), softfloat_round_near_even, true);
  if constexpr (op == Op::Fist) return extF80_to_i64(In(a), softfloat_round_near_even, true);
  if constexpr (op == Op::Fist32) return extF80_to_i32(In(a), softfloat_round_near_even, true);
  if constexpr (op == Op::Fisttp32) return extF80_to_i32_r_minMag(In(a), true);
  if constexpr (op == Op::Fisttp64) return extF80_to_i64_r_minMag(In(a), true);
  if constexpr (op == Op::Sqrt) return extF80_sqrt(In(a));
  if constexpr (op == Op::ToF32) return extF80_to_f32(In(a));
  if constexpr (op == Op::ToF64) return extF80_to_f64(In(a));
  if constexpr (op == Op::FromF32) {
    float32_t f;
    f.v = static_cast<std::uint32_t>(raw);
    return f32_to_extF80(f);
  }
  if constexpr (op == Op::FromF64) {
    float64_t f;
    f.v = raw;
    return f64_to_extF80(f);
  }
  if constexpr (op == Op::FromI16) return i32_to_extF80(static_cast<std::int16_t>(raw));
  if constexpr (op == Op::FromI32) return i32_to_extF80(static_cast<std::int32_t>(raw));
  if constexpr (op == Op::FromI64) return i64_to_extF80(static_cast<std::int64_t>(raw));
  if constexpr (op == Op::Prem1) return extF80_rem(In(a), In(b));
  // Less and equal, the two the library has, signalling on any NaN or
  // only on a signalling one.
  if constexpr (op == Op::Cmp)
    return static_cast<int>(extF80_lt(In(a), In(b))) | static_cast<int>(extF80_eq(In(a), In(b)))
                                                           << 1;
  if constexpr (op == Op::Ucom)
    return static_cast<int>(extF80_lt_quiet(In(a), In(b))) |
           static_cast<int>(extF80_eq(In(a), In(b))) << 1;
}

template <Op op>
void Batch(BareOperands operands, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    benchmark::DoNotOptimize(Call<op>(operands.a[i], operands.b[i], operands.raw[i]));
}

// A result as the words conformance::RunForBits gives the x87's: a value's
// significand and sign and exponent, a store's bits, a compare's outcome
// as far as the two calls tell it (less, equal, or neither: greater and
// unordered alike). A remainder's quotient bits, which the library does
// not give, are left out of the x87's.
std::array<std::uint64_t, 2> Words(extFloat80_t x) { return {x.signif, x.signExp}; }
std::array<std::uint64_t, 2> Words(float32_t x) { return {x.v, 0}; }
std::array<std::uint64_t, 2> Words(float64_t x) { return {x.v, 0}; }
template <class Integer>
std::array<std::uint64_t, 2> Words(Integer n) {
  return {static_cast<std::uint64_t>(n), 0};
}
bool Stores32(Op op) { return op == Op::Fist32 || op == Op::Fisttp32; }
std::array<std::uint64_t, 2> X87Words(Op op, const conformance::OutcomeBits& x87) {
  if (Stores32(op)) return {static_cast<std::uint32_t>(x87.words[0]), 0};
  if (op == Op::Cmp || op == Op::Ucom) {
    const auto outcome = static_cast<x87::Comparison>(x87.words[0]);
    return {outcome == x87::Comparison::Less ? 1U : outcome == x87::Comparison::Equal ? 2U : 0U, 0};
  }
  return {x87.words[0], x87.words[1]};
}
std::array<std::uint64_t, 2> Narrowed(Op op, std::array<std::uint64_t, 2> words) {
  if (Stores32(op)) words[0] = static_cast<std::uint32_t>(words[0]);
  return words;
}

template <Op op>
bool Agrees(const conformance::Case& c, const conformance::OutcomeBits& x87) {
  return Narrowed(op, Words(Call<op>(c.a, c.b, c.raw))) == X87Words(op, x87);
}

template <Op... ops>
struct Calls {
  static bool Has(Op op) { return ((op == ops) || ...); }
  static void Run(Op op, BareOperands operands, std::size_t count) {
    ((op == ops ? Batch<ops>(operands, count) : void()), ...);
  }
  static bool Agree(const conformance::Case& c, const conformance::OutcomeBits& x87) {
    return ((c.op == ops && Agrees<ops>(c, x87)) || ...);
  }
};
using Covered =
    Calls<Op::Add, Op::Sub, Op::Mul, Op::Div, Op::Rint, Op::Fist, Op::Fist32, Op::Fisttp32,
          Op::Fisttp64, Op::Sqrt, Op::ToF32, Op::ToF64, Op::FromF32, Op::FromF64, Op::FromI16,
          Op::FromI32, Op::FromI64, Op::Prem1, Op::Cmp, Op::Ucom>;

}  // namespace

bool SoftFloatHas(Op op) { return Covered::Has(op); }

void RunSoftFloat(Op op, BareOperands operands, std::size_t count) {
  Covered::Run(op, operands, count);
}

bool SoftFloatAgrees(const conformance::Case& c, const conformance::OutcomeBits& x87) {
  return Covered::Agree(c, x87);
}

}  // namespace bench
