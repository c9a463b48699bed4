#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "numeric/ControlWord.h"
#include "numeric/Extended80.h"
#include "numeric/X87Engine.h"
#include "numeric/X87Flags.h"
#include "numeric/cases/Operations.h"

namespace numeric::cases {

// One line of a case table:
//   OP PC RC A B -> RESULT FLAGS   [# reason]
// e.g. "mul 64 ne 4001:9FFFFFFFFFFFFFFF 3FFF:8000000000000000 -> 4001:9FFFFFFFFFFFFFFF -".

struct Outcome {
  std::string result;  // in the table's notation for the op
  X87Flags flags;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

struct Case {
  Op op;
  PrecisionControl precision;
  RoundingControl rounding;
  Extended80 a;
  Extended80 b;
  std::uint64_t raw = 0;  // the int32 or the double's bits of a widening
  Outcome expected;

  // The control word the case runs under: every exception masked.
  ControlWord Word() const;
};

class CaseSyntaxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Nothing for a blank or comment line; throws CaseSyntaxError naming the fault.
std::optional<Case> ParseCase(std::string_view line);

// Calls the engine operation of the case and hands its result (an
// ExtendedResult, Int64Result or ComparisonResult) to `use`: the one place
// that maps operations to engine calls.
template <class Use>
decltype(auto) Perform(const Case& c, const X87Engine& engine, Use&& use) {
  const ControlWord word = c.Word();
  switch (c.op) {
    case Op::Add:
      return use(engine.Add(c.a, c.b, word));
    case Op::Sub:
      return use(engine.Subtract(c.a, c.b, word));
    case Op::Mul:
      return use(engine.Multiply(c.a, c.b, word));
    case Op::Div:
      return use(engine.Divide(c.a, c.b, word));
    case Op::Rint:
      return use(engine.RoundToIntegral(c.a, word));
    case Op::Fist:
      return use(engine.StoreInt64(c.a, word));
    case Op::FromI32:
      return use(
          engine.LoadInt32(static_cast<std::int32_t>(static_cast<std::uint32_t>(c.raw)), word));
    case Op::FromF64:
      return use(engine.LoadDouble(c.raw, word));
    case Op::Cmp:
      break;
  }
  return use(engine.Compare(c.a, c.b, word));
}

// Runs the case's operation on an engine, in the table's notation.
Outcome Run(const Case& c, const X87Engine& engine);

// The case line with `outcome` as its result.
std::string Format(const Case& c, const Outcome& outcome);

}  // namespace numeric::cases
