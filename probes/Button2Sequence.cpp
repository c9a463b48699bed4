#include "numeric/Operations.h"
#include "probes/Low32.h"
#include "probes/Sequences.h"

namespace probes {

using numeric::FormatInteger;
using numeric::RoundToDecimal;
using numeric::TruncateToInt64;
using x87::Extended80;

void Button2Sequence(LineSink& sink, const x87::X87Engine& engine) {
  // 5 - 2^-61, the largest extended value below 5. Built from its bits: a
  // decimal literal with nineteen nines would round to 5.0.
  constexpr Extended80 kJustBelowFive = Extended80::FromBits(0x4001, 0x9FFFFFFFFFFFFFFF);

  std::int32_t result;

  sink.Clear();
  result = Low32(TruncateToInt64(RoundToDecimal(kJustBelowFive, -19, engine), engine));
  sink.Append(FormatInteger(result));
  result = Low32(TruncateToInt64(RoundToDecimal(kJustBelowFive, -10, engine), engine));
  sink.Append(FormatInteger(result));
}

}  // namespace probes
