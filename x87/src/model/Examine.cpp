/*
 * Reduces the class that Classify finds to the coarser ValueClass and pairs it with the sign bit,
 * which is reported even for zeros, NaNs and unsupported encodings.
 */
#include "model/Arithmetic.h"
#include "model/Operand.h"

namespace x87::model {

// Pseudo-denormals are reported as denormals; examine raises nothing.
ExamineResult Examine(Extended80 x) {
  switch (Classify(x).kind) {
    case OperandClass::Unsupported:
      return {ValueClass::Unsupported, x.Negative(), {}};
    case OperandClass::QuietNaN:
    case OperandClass::SignallingNaN:
      return {ValueClass::NaN, x.Negative(), {}};
    case OperandClass::Normal:
      return {ValueClass::Normal, x.Negative(), {}};
    case OperandClass::Infinity:
      return {ValueClass::Infinity, x.Negative(), {}};
    case OperandClass::Zero:
      return {ValueClass::Zero, x.Negative(), {}};
    // Leaves the switch for the final return, so the function still yields a value after it.
    case OperandClass::Denormal:
      break;
  }
  return {ValueClass::Denormal, x.Negative(), {}};
}

}  // namespace x87::model
