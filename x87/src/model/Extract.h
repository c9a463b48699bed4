#pragma once

// fxtract's two results, inline for the C interface, which gives them back
// in registers and through its pointer with no result in memory between;
// the engine and the unit call it out of line (model::Extract).
#include "model/Load.h"
#include "model/Nan.h"
#include "model/Operand.h"
#include "x87/X87Engine.h"

namespace x87::model {

// x as its unbiased exponent and its significand scaled into [1, 2); a zero
// divides by zero and gives an exponent of minus infinity.
inline ExtractResult ExponentAndSignificand(Extended80 x) {
  const Operand ux = Classify(x);
  switch (ux.kind) {
    case OperandClass::Unsupported:
      return {kIndefinite, kIndefinite, X87Flag::Invalid};
    case OperandClass::SignallingNaN:
      return {Quieted(x), Quieted(x), X87Flag::Invalid};
    case OperandClass::QuietNaN:
      return {x, x, {}};
    case OperandClass::Zero:
      return {Infinity(true), x, X87Flag::ZeroDivide};
    case OperandClass::Infinity:
      return {Infinity(false), x, {}};
    case OperandClass::Denormal:
    case OperandClass::Normal:
      break;
  }
  const std::uint16_t sign = ux.sign ? Extended80::kSignBit : 0;
  return {
      LoadInt32(ux.exponent).value(),
      Extended80::FromBits(static_cast<std::uint16_t>(sign | Extended80::kBias), ux.significand),
      ux.kind == OperandClass::Denormal ? X87Flags(X87Flag::Denormal) : X87Flags()};
}

}  // namespace x87::model
