/*
 * Finds an operation's benchmark row and draws that row's operands from a generator with a fixed
 * seed, so repeated calls with the same operation and count give the same numbers.
 */
#include "TranscendentalRows.h"

#include <cstdint>
#include <random>

namespace bench {

namespace {

using conformance::Op;
using x87::Extended80;

// A magnitude in [2^low, 2^high), its sign by `negative`.
Extended80 Random(std::mt19937_64& g, int low, int high, bool negative) {
  // The upper bound is left out: with low -20 and high 0 the exponents run from -20 to -1, keeping
  // the magnitude below 1. high must exceed low, or the remainder divides by zero.
  const int exponent = low + static_cast<int>(g() % static_cast<std::uint64_t>(high - low));
  return Extended80::FromBits(
      static_cast<std::uint16_t>((negative ? Extended80::kSignBit : 0) | (exponent + 16383)),
      g() | Extended80::kIntegerBit);
}

bool Sign(std::mt19937_64& g) { return (g() & 1) != 0; }

}  // namespace

std::optional<TranscendentalRow> TranscendentalRowOf(Op op) {
  for (const TranscendentalRow& row : kTranscendentals)
    if (row.op == op) return row;
  return std::nullopt;
}

TranscendentalOperands OperandsOf(const TranscendentalRow& row, std::size_t count) {
  constexpr int kTrigonometricDomains[][2] = {{-20, 0}, {0, 10}, {10, 63}};
  std::mt19937_64 g(42);
  TranscendentalOperands operands;
  for (std::size_t i = 0; i < count; ++i) {
    Extended80 a, b;
    switch (row.op) {
      case Op::Fpatan:
        a = Random(g, -20, 20, Sign(g));
        b = Random(g, -20, 20, Sign(g));
        break;
      case Op::F2xm1:
        a = Random(g, -20, 0, Sign(g));
        break;
      case Op::Fyl2x:
        a = Random(g, -30, 30, false);
        b = Random(g, -10, 10, Sign(g));
        break;
      case Op::Fyl2xp1:
        a = Random(g, -30, -2, Sign(g));
        b = Random(g, -10, 10, Sign(g));
        break;
      default: {
        const auto [low, high] = kTrigonometricDomains[i % 3];
        a = Random(g, low, high, Sign(g));
      }
    }
    operands.a.push_back(a);
    // One-operand instructions leave b as constructed; it is pushed all the same, so that both
    // vectors hold count entries under one index.
    operands.b.push_back(b);
  }
  return operands;
}

}  // namespace bench
