/*
 * Runs each arithmetic step on the engine under the object's one control word, then passes the
 * flags it raised to Check before handing back the result. The steps share this shape and differ
 * in the engine call and in the words that describe them. The descriptions are lambdas, so that
 * text is built only when an unmasked flag needs it.
 */
#include "numeric/CheckedArithmetic.h"

#include <bit>
#include <cstdio>
#include <string>

namespace numeric {
namespace {

std::string Describe(std::string_view verb, Extended80 a, std::string_view link, Extended80 b) {
  std::string step(verb);
  step += ' ';
  step += a.ToString();
  step += ' ';
  step += link;
  step += ' ';
  step += b.ToString();
  return step;
}

}  // namespace

Extended80 CheckedArithmetic::Widen(std::int32_t n) const {
  const ExtendedResult r = engine_.LoadInt32(n, word_);
  Check(r.flags, [&] { return "widen int32 " + std::to_string(n); });
  return r.value();
}

Extended80 CheckedArithmetic::Widen(double value) const {
  // The engine is given the bit pattern, not a host floating-point value, and the failure text
  // shows the same pattern: 1.0 appears as 3FF0000000000000.
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const ExtendedResult r = engine_.LoadDouble(bits, word_);
  Check(r.flags, [&] {
    // Sixteen hex digits and the terminating zero need 17 characters.
    char hex[20];
    std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(bits));
    return std::string("widen double ") + hex;
  });
  return r.value();
}

Extended80 CheckedArithmetic::Add(Extended80 a, Extended80 b) const {
  const ExtendedResult r = engine_.Add(a, b, word_);
  Check(r.flags, [&] { return Describe("add", a, "and", b); });
  return r.value();
}

Extended80 CheckedArithmetic::Subtract(Extended80 a, Extended80 b) const {
  const ExtendedResult r = engine_.Subtract(a, b, word_);
  // The operands are swapped in the text alone: a - b reads "subtract b from a".
  Check(r.flags, [&] { return Describe("subtract", b, "from", a); });
  return r.value();
}

Extended80 CheckedArithmetic::Multiply(Extended80 a, Extended80 b) const {
  const ExtendedResult r = engine_.Multiply(a, b, word_);
  Check(r.flags, [&] { return Describe("multiply", a, "by", b); });
  return r.value();
}

Extended80 CheckedArithmetic::Divide(Extended80 a, Extended80 b) const {
  const ExtendedResult r = engine_.Divide(a, b, word_);
  Check(r.flags, [&] { return Describe("divide", a, "by", b); });
  return r.value();
}

Comparison CheckedArithmetic::Compare(Extended80 a, Extended80 b) const {
  const ComparisonResult r = engine_.Compare(a, b, word_);
  // The flags are checked first, so an outcome is returned only if the comparison raised nothing
  // unmasked.
  Check(r.flags, [&] { return Describe("compare", a, "with", b); });
  return r.outcome;
}

Extended80 CheckedArithmetic::RoundToIntegral(Extended80 x) const {
  const ExtendedResult r = engine_.RoundToIntegral(x, word_);
  Check(r.flags, [&] { return "round " + x.ToString() + " to integral"; });
  return r.value();
}

std::int64_t CheckedArithmetic::ConvertToInt64(Extended80 x) const {
  // The control word goes along here too, as the conversion to an integer may have to round.
  const Int64Result r = engine_.StoreInt64(x, word_);
  Check(r.flags, [&] { return "convert " + x.ToString() + " to int64"; });
  return r.value;
}

}  // namespace numeric
