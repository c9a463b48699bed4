/*
 * Turns raised flags that the control word leaves unmasked into one typed exception, its text
 * joined by Message.
 */
#include "numeric/NumericFailure.h"

namespace numeric {
namespace {

std::string Message(std::string_view operation, std::string_view condition, std::string_view step) {
  std::string message(operation);
  message += ": ";
  message += condition;
  message += " in ";
  message += step;
  return message;
}

}  // namespace

void RaiseUnmasked(X87Flags raised, ControlWord word, std::string_view operation,
                   std::string_view step) {
  // Masked flags drop out here. If none remain, every test below fails and the function returns
  // normally.
  const X87Flags failing = word.Unmasked(raised);
  if (failing.Has(X87Flag::Invalid))
    throw InvalidOperation(Message(operation, "invalid operation", step));
  if (failing.Has(X87Flag::Denormal))
    throw DenormalOperand(Message(operation, "denormal operand", step));
  if (failing.Has(X87Flag::ZeroDivide))
    throw DivisionByZero(Message(operation, "division by zero", step));
  // Tested before Precision because the two can be raised together: with both unmasked, the caller
  // gets NumericOverflow, not InexactResult.
  if (failing.Has(X87Flag::Overflow)) throw NumericOverflow(Message(operation, "overflow", step));
  if (failing.Has(X87Flag::Underflow))
    throw NumericUnderflow(Message(operation, "underflow", step));
  if (failing.Has(X87Flag::Precision))
    throw InexactResult(Message(operation, "inexact result", step));
}

}  // namespace numeric
