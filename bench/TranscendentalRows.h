#pragma once

// The transcendental instructions in the engine benchmark. The engines do
// not have them, so the model's own functions are timed beside the bare
// instruction, on seeded operands of the domains the processor is measured
// on.
#include <cstddef>
#include <vector>

#include "BareInstructions.h"
#include "x87/ControlWord.h"
#include "x87/Extended80.h"

namespace bench {

enum class Transcendental { Sine, Cosine, SineCosine, Tangent };

struct TranscendentalRow {
  const char* name;
  Transcendental op;
  Bare bare;
};
inline constexpr TranscendentalRow kTranscendentals[] = {
    {"fsin", Transcendental::Sine, Bare::Sine},
    {"fcos", Transcendental::Cosine, Bare::Cosine},
    {"fsincos", Transcendental::SineCosine, Bare::SineCosine},
    {"fptan", Transcendental::Tangent, Bare::Tangent},
};

// `count` operands, a third each with |x| below 1 (from 2^-20), in
// [1, 2^10) and in [2^10, 2^63), exponents uniform in each, signs random.
std::vector<x87::Extended80> TranscendentalOperands(std::size_t count);

// The model's function on each of the `count` operands, under `word`.
void RunModel(Transcendental op, const x87::Extended80* x, std::size_t count,
              x87::ControlWord word);

}  // namespace bench
