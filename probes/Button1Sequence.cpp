#include <bit>
#include <cstdint>

#include "numeric/CheckedArithmetic.h"
#include "numeric/Operations.h"
#include "probes/Low32.h"
#include "probes/Sequences.h"

namespace probes {

using numeric::FormatInteger;
using numeric::TruncateToInt64;
using x87::Extended80;

void Button1Sequence(LineSink& sink, const x87::X87Engine& engine) {
  const numeric::CheckedArithmetic arithmetic(engine, engine.CurrentControlWord(),
                                              "Button1Sequence");
  // The double nearest 0.01, a little above it. From its bits, so no compiler
  // reading of a decimal literal can move it.
  const double hundredth = std::bit_cast<double>(std::uint64_t{0x3F847AE147AE147B});

  std::int32_t result;
  std::int32_t multiplier;
  double number;

  sink.Clear();
  result = 4;
  sink.Append(FormatInteger(result));
  result = 5;
  sink.Append(FormatInteger(result));
  result = 5;
  sink.Append(FormatInteger(result));

  number = std::bit_cast<double>(std::uint64_t{0x4014000000000000});  // 5.0
  result = Low32(TruncateToInt64(arithmetic.Widen(number), engine));
  sink.Append(FormatInteger(result));

  result = 5;
  multiplier = 100;
  number = hundredth;
  // Both products stay extended: stored as a double, 5 + 15 * 2^-57 would become 5.
  const Extended80 p1 = arithmetic.Multiply(arithmetic.Widen(result), arithmetic.Widen(number));
  const Extended80 p2 = arithmetic.Multiply(p1, arithmetic.Widen(multiplier));
  result = Low32(TruncateToInt64(p2, engine));
  sink.Append(FormatInteger(result));
}

}  // namespace probes
