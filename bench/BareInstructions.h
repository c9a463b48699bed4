#pragma once

// The bare x87 instructions the engine benchmark measures the engines
// against: the compiler's own x87 code for extended arithmetic and
// conversions, under a control word loaded once, with no bracket around
// each instruction.
#include <cstddef>
#include <cstdint>

#include "x87/ControlWord.h"
#include "x87/Extended80.h"

namespace bench {

enum class Bare {
  Add,
  Subtract,
  Multiply,
  Divide,
  RoundToIntegral,
  StoreInt64,
  StoreInt32,
  StoreTruncatedInt64,
  SquareRoot,
  StoreFloat,
  StoreDouble,
  LoadFloat,
  LoadDouble,
  LoadInt32,
  LoadInt64,
  Compare,
  IeeePartialRemainder,
  Sine,
  Cosine,
  SineCosine,
  Tangent,
  // The transcendentals of one or two operands that are not trigonometric,
  // as inline assembly: no compiler writes them for a math call.
  Arctangent,      // fpatan: atan2(b, a)
  TwoToXMinusOne,  // f2xm1 of a
  YLog2X,          // fyl2x: b log2 a
  YLog2XPlus1,     // fyl2xp1: b log2(1 + a)
};
enum class BareForm {
  Alone,   // the instruction alone, inline in the loop
  Called,  // in a function called through a pointer for each operation
};

// The operands of one batch: extended values, and the memory operand of a
// load (an integer's or a float's bits).
struct BareOperands {
  const x87::Extended80* a;
  const x87::Extended80* b;
  const std::uint64_t* raw;
};

// Runs `op` on the i-th operands for each i below `count`, under `word` with
// every exception masked; the caller's control word is given back after.
void RunBare(Bare op, BareOperands operands, std::size_t count, x87::ControlWord word,
             BareForm form);

}  // namespace bench
