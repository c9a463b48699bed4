#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "x87/ControlWord.h"
#include "x87/Extended80.h"
#include "x87/X87Engine.h"
#include "x87/X87Flags.h"
#include "x87/Operations.h"

namespace conformance {

// In the unit's own terms: its values, words, flags and engines.
using namespace x87;

// One line of a case table:
//   OP PC RC A B -> RESULT FLAGS   [# reason]
// e.g. "mul 64 ne 4001:9FFFFFFFFFFFFFFF 3FFF:8000000000000000 -> 4001:9FFFFFFFFFFFFFFF -".
// A remainder's result is three words ("SSSS:MMMMMMMMMMMMMMMM q=N c2=B"), an
// extract's two (the exponent, then the significand).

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
  std::uint64_t raw = 0;  // the memory operand of a load: an integer's or a float's bits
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
      return use(engine.Compare(c.a, c.b, word));
    case Op::Sqrt:
      return use(engine.SquareRoot(c.a, word));
    case Op::ToF32:
      return use(engine.StoreFloat(c.a, word));
    case Op::ToF64:
      return use(engine.StoreDouble(c.a, word));
    case Op::FromF32:
      return use(engine.LoadFloat(static_cast<std::uint32_t>(c.raw), word));
    case Op::FromI16:
      return use(
          engine.LoadInt16(static_cast<std::int16_t>(static_cast<std::uint16_t>(c.raw)), word));
    case Op::FromI64:
      return use(engine.LoadInt64(static_cast<std::int64_t>(c.raw), word));
    case Op::Fist16:
      return use(engine.StoreInt16(c.a, word));
    case Op::Fist32:
      return use(engine.StoreInt32(c.a, word));
    case Op::Fisttp16:
      return use(engine.StoreTruncatedInt16(c.a, word));
    case Op::Fisttp32:
      return use(engine.StoreTruncatedInt32(c.a, word));
    case Op::Fisttp64:
      return use(engine.StoreTruncatedInt64(c.a, word));
    case Op::Ucom:
      return use(engine.UnorderedCompare(c.a, c.b, word));
    case Op::Prem:
      return use(engine.PartialRemainder(c.a, c.b, word));
    case Op::Prem1:
      return use(engine.IeeePartialRemainder(c.a, c.b, word));
    case Op::Scale:
      return use(engine.Scale(c.a, c.b, word));
    case Op::Xtract:
      return use(engine.Extract(c.a, word));
    case Op::Abs:
      return use(engine.Absolute(c.a, word));
    case Op::Chs:
      return use(engine.ChangeSign(c.a, word));
    case Op::Xam:
      break;
  }
  return use(engine.Examine(c.a, word));
}

// Runs the case's operation on an engine, in the table's notation.
Outcome Run(const Case& c, const X87Engine& engine);

// An outcome as plain bits, to compare engines case by case without
// writing either in the table's notation.
struct OutcomeBits {
  std::uint64_t words[3] = {};
  X87Flags flags;
  friend bool operator==(const OutcomeBits&, const OutcomeBits&) = default;
};
OutcomeBits RunForBits(const Case& c, const X87Engine& engine);

// The case line with `outcome` as its result.
std::string Format(const Case& c, const Outcome& outcome);

}  // namespace conformance
