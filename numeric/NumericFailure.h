#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "x87/ControlWord.h"
#include "x87/X87Flags.h"

namespace numeric {

// In the unit's own terms: its values, words, flags and engines.
using namespace x87;

// A numeric condition that the control word in force does not mask.
class NumericFailure : public std::runtime_error {
 public:
  NumericFailure(X87Flag condition, const std::string& message)
      : std::runtime_error(message), condition_(condition) {}
  X87Flag Condition() const { return condition_; }

 private:
  X87Flag condition_;
};

#define NUMERIC_FAILURE(Name, Flag)                                                       \
  class Name : public NumericFailure {                                                    \
   public:                                                                                \
    explicit Name(const std::string& message) : NumericFailure(X87Flag::Flag, message) {} \
  }

NUMERIC_FAILURE(InvalidOperation, Invalid);
NUMERIC_FAILURE(DenormalOperand, Denormal);
NUMERIC_FAILURE(DivisionByZero, ZeroDivide);
NUMERIC_FAILURE(NumericOverflow, Overflow);
NUMERIC_FAILURE(NumericUnderflow, Underflow);
NUMERIC_FAILURE(InexactResult, Precision);

#undef NUMERIC_FAILURE

// Throws the failure for the first unmasked flag in idzoup order, as the x87
// would trap on it; the message reads "<operation>: <condition> in <step>".
void RaiseUnmasked(X87Flags raised, ControlWord word, std::string_view operation,
                   std::string_view step);

}  // namespace numeric
