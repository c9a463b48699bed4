#pragma once

// The bare x87 instructions the engine benchmark measures the engines
// against: the compiler's own x87 code for extended arithmetic, under a
// control word loaded once, with no bracket around each instruction.
#include <cstddef>

#include "x87/ControlWord.h"
#include "x87/Extended80.h"

namespace bench {

enum class Bare { Add, Subtract, Multiply, Divide, RoundToIntegral, StoreInt64 };
enum class BareForm {
  Alone,   // the instruction alone, inline in the loop
  Called,  // in a function called through a pointer for each operation
};

// Runs `op` on a[i] and b[i] for each i below `count`, under `word` with
// every exception masked; the caller's control word is given back after.
void RunBare(Bare op, const x87::Extended80* a, const x87::Extended80* b, std::size_t count,
             x87::ControlWord word, BareForm form);

}  // namespace bench
