#pragma once

// The eight transcendental instructions in the engine benchmark: each on
// seeded operands of the domains the processor is measured on, the bare
// instruction beside the engines (the model's as the unit and the C API
// compute it, by the processor's rules).
#include <cstddef>
#include <optional>
#include <vector>

#include "BareInstructions.h"
#include "conformance/Operations.h"
#include "x87/Extended80.h"

namespace bench {

struct TranscendentalRow {
  conformance::Op op;
  const char* domain;
  Bare bare;
};
inline constexpr TranscendentalRow kTranscendentals[] = {
    {conformance::Op::Fsin, "|x| in [2^-20, 2^63)", Bare::Sine},
    {conformance::Op::Fcos, "|x| in [2^-20, 2^63)", Bare::Cosine},
    {conformance::Op::Fsincos, "|x| in [2^-20, 2^63)", Bare::SineCosine},
    {conformance::Op::Fptan, "|x| in [2^-20, 2^63)", Bare::Tangent},
    {conformance::Op::Fpatan, "|x|,|y| in 2^+-20", Bare::Arctangent},
    {conformance::Op::F2xm1, "|x| in [2^-20, 1)", Bare::TwoToXMinusOne},
    {conformance::Op::Fyl2x, "x in 2^+-30", Bare::YLog2X},
    {conformance::Op::Fyl2xp1, "|x| in [2^-30, 1/4)", Bare::YLog2XPlus1},
};

// The row of a transcendental operation; nothing for the others.
std::optional<TranscendentalRow> TranscendentalRowOf(conformance::Op op);

// `count` operands of the row's domains, a = ST(0), b = ST(1) (y of the
// two-operand ones, in 2^+-10 for the logs). The trigonometric ones a
// third each with |x| below 1, in [1, 2^10) and in [2^10, 2^63), exponents
// uniform in each; signs random but for fyl2x's x.
struct TranscendentalOperands {
  std::vector<x87::Extended80> a, b;
};
TranscendentalOperands OperandsOf(const TranscendentalRow& row, std::size_t count);

}  // namespace bench
