/*
 * Forwards each operation to inner_ and appends an EngineStep describing it to steps_, so the
 * steps stand in the order in which the operations finished. The caller gets the inner engine's
 * result unchanged. Operations with an extended result share Record; Compare and StoreInt64 return
 * other types and fill in their own result field.
 */
#include "numeric/RecordingEngine.h"

namespace numeric {

using cases::Op;

EngineStep RecordingEngine::Asked(Op op, ControlWord word, Extended80 a, Extended80 b) {
  EngineStep step;
  step.op = op;
  step.word = word;
  step.a = a;
  step.b = b;
  return step;
}

// The callers run the inner operation while building the arguments, so result is already final
// here. If that operation throws, no step is logged.
ExtendedResult RecordingEngine::Record(Op op, ControlWord word, Extended80 a, Extended80 b,
                                       std::uint64_t raw, ExtendedResult result) const {
  EngineStep step = Asked(op, word, a, b);
  step.raw = raw;
  step.value = result.value;
  step.flags = result.flags;
  steps_.push_back(step);
  return result;
}
ExtendedResult RecordingEngine::LoadInt32(std::int32_t n, ControlWord word) const {
  // Going through uint32_t stops sign extension into the 64-bit raw field: -1 is logged as
  // 00000000FFFFFFFF.
  return Record(Op::FromI32, word, {}, {}, static_cast<std::uint32_t>(n),
                inner_.LoadInt32(n, word));
}

ExtendedResult RecordingEngine::LoadDouble(std::uint64_t bits, ControlWord word) const {
  return Record(Op::FromF64, word, {}, {}, bits, inner_.LoadDouble(bits, word));
}

ExtendedResult RecordingEngine::Add(Extended80 a, Extended80 b, ControlWord word) const {
  return Record(Op::Add, word, a, b, 0, inner_.Add(a, b, word));
}

ExtendedResult RecordingEngine::Subtract(Extended80 a, Extended80 b, ControlWord word) const {
  return Record(Op::Sub, word, a, b, 0, inner_.Subtract(a, b, word));
}

ExtendedResult RecordingEngine::Multiply(Extended80 a, Extended80 b, ControlWord word) const {
  return Record(Op::Mul, word, a, b, 0, inner_.Multiply(a, b, word));
}

ExtendedResult RecordingEngine::Divide(Extended80 a, Extended80 b, ControlWord word) const {
  return Record(Op::Div, word, a, b, 0, inner_.Divide(a, b, word));
}

ExtendedResult RecordingEngine::RoundToIntegral(Extended80 x, ControlWord word) const {
  return Record(Op::Rint, word, x, {}, 0, inner_.RoundToIntegral(x, word));
}

ComparisonResult RecordingEngine::Compare(Extended80 a, Extended80 b, ControlWord word) const {
  const ComparisonResult result = inner_.Compare(a, b, word);
  EngineStep step = Asked(Op::Cmp, word, a, b);
  // The outcome goes into comparison; value, integer and raw keep what a new EngineStep holds.
  step.comparison = result.outcome;
  step.flags = result.flags;
  steps_.push_back(step);
  return result;
}

Int64Result RecordingEngine::StoreInt64(Extended80 x, ControlWord word) const {
  const Int64Result result = inner_.StoreInt64(x, word);
  // The second operand is an empty placeholder, since the store takes one.
  EngineStep step = Asked(Op::Fist, word, x, {});
  step.integer = result.value;
  step.flags = result.flags;
  steps_.push_back(step);
  return result;
}

}  // namespace numeric
