#include "SoftFloatCalls.h"

#include <benchmark/benchmark.h>

#include <cstdint>

extern "C" {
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
  if constexpr (op == Op::FromI32) return i32_to_extF80(static_cast<std::int32_t>(raw));
  if constexpr (op == Op::FromI64) return i64_to_extF80(static_cast<std::int64_t>(raw));
  if constexpr (op == Op::Prem1) return extF80_rem(In(a), In(b));
  // A four-way compare from the two the library has.
  if constexpr (op == Op::Cmp)
    return static_cast<int>(extF80_lt(In(a), In(b))) | static_cast<int>(extF80_eq(In(a), In(b)))
                                                           << 1;
}

template <Op op>
void Batch(BareOperands operands, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    benchmark::DoNotOptimize(Call<op>(operands.a[i], operands.b[i], operands.raw[i]));
}

template <Op... ops>
struct Calls {
  static bool Has(Op op) { return ((op == ops) || ...); }
  static void Run(Op op, BareOperands operands, std::size_t count) {
    ((op == ops ? Batch<ops>(operands, count) : void()), ...);
  }
};
using Covered = Calls<Op::Add, Op::Sub, Op::Mul, Op::Div, Op::Rint, Op::Fist, Op::Fist32,
                      Op::Fisttp64, Op::Sqrt, Op::ToF32, Op::ToF64, Op::FromF32, Op::FromF64,
                      Op::FromI32, Op::FromI64, Op::Prem1, Op::Cmp>;

}  // namespace

bool SoftFloatHas(Op op) { return Covered::Has(op); }

void RunSoftFloat(Op op, BareOperands operands, std::size_t count) {
  Covered::Run(op, operands, count);
}

}  // namespace bench
