#pragma once

// What the unit does where the processor's documentation leaves a result
// undefined: the rules of the processor this model was checked on (AMD
// EPYC, family 25), each named here so that another processor's can be put
// beside it. (The incomplete remainder's rule is the model's own, in
// model/Remainder.cpp.)
#include <cstdint>

#include "model/Operand.h"
#include "x87/X87Engine.h"
#include "x87/x87.h"

namespace x87::unit {

// The condition codes fprem and fprem1 set: all four, but when they reject
// an operand (a NaN, or invalid), C0 and C3 stay as they were.
inline std::uint16_t RemainderCodesSet(Extended80 a, Extended80 b, const RemainderResult& r) {
  const bool nan = model::Classify(a).IsNaN() || model::Classify(b).IsNaN();
  if (nan || r.flags.Has(X87Flag::Invalid)) return X87_C1 | X87_C2;
  return X87_C0 | X87_C1 | X87_C2 | X87_C3;
}

inline std::uint16_t RemainderCodes(const RemainderResult& r) {
  return static_cast<std::uint16_t>(
      ((r.quotient & 4U) != 0 ? X87_C0 : 0U) | ((r.quotient & 2U) != 0 ? X87_C3 : 0U) |
      ((r.quotient & 1U) != 0 ? X87_C1 : 0U) | (r.incomplete ? X87_C2 : 0U));
}

// C1, which the documentation leaves undefined after these: ffree and
// ffreep clear it; fcomi, fucomi and their popping forms keep it (a stack
// fault still clears it).
inline constexpr bool kFreeClearsC1 = true;
inline constexpr bool kCompareToEflagsKeepsC1 = true;

// A denormal float or double loaded while the denormal exception is
// unmasked: loaded all the same (the flag raised, the exception pending).
inline constexpr bool kDenormalLoadsWhenUnmasked = true;

// fcmov with an empty operand, invalid masked: ST(0) is the indefinite
// whether the condition holds or not.
inline constexpr bool kEmptyConditionalMoveWritesAlways = true;

// fbld's digits: a nibble above 9, which packed BCD never holds, counts
// with its own value (A as ten), every digit still weighing a power of ten.
constexpr std::uint64_t BcdDigit(unsigned nibble) { return nibble; }

// The undocumented aliases of fstp ST(i): with ST(0) empty, whether the
// alias raises no stack fault, writes nothing and only pops.
enum class StoreAlias { D9D8, DFD0, DFD8 };
constexpr bool EmptyTopOnlyPops(StoreAlias alias) { return alias == StoreAlias::D9D8; }

}  // namespace x87::unit
