/*
 * Forwards each arithmetic call to the wrapped engine, appends an EngineStep describing it to
 * steps_, and hands the engine's result back unchanged. Calls whose results have the same shape
 * share a helper, and the helpers start from Asked, which fills in the question before the answer
 * is added. The wrapped engine runs before the step is appended, so the list is in call order and
 * holds only calls that returned.
 */
#include "explain/RecordingEngine.h"

namespace explain {

// Fields not set here keep their defaults. EngineStep's equality compares all fields, so a field
// an operation does not use has to be left alone for the steps of two engines to compare equal.
EngineStep RecordingEngine::Asked(Op op, ControlWord word, Extended80 a, Extended80 b) {
  EngineStep step;
  step.op = op;
  step.word = word;
  step.a = a;
  step.b = b;
  return step;
}

// Serves the operations that give one extended value. The arithmetic ones pass 0 as raw, while the
// loads pass their memory operand there and leave a and b empty.
ExtendedResult RecordingEngine::Record(Op op, ControlWord word, Extended80 a, Extended80 b,
                                       std::uint64_t raw, ExtendedResult result) const {
  EngineStep step = Asked(op, word, a, b);
  step.raw = raw;
  step.value = result.value();
  step.flags = result.flags;
  steps_.push_back(step);
  return result;
}
ExtendedResult RecordingEngine::LoadInt32(std::int32_t n, ControlWord word) const {
  // The cast to unsigned stops the sign from spreading into the upper half of raw: -1 is kept as
  // FFFFFFFF, eight digits, not as sixteen Fs.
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
  // One-operand operations pass an empty b; whether b means anything is decided from op when the
  // step is shown.
  return Record(Op::Rint, word, x, {}, 0, inner_.RoundToIntegral(x, word));
}

ComparisonResult RecordingEngine::Compare(Extended80 a, Extended80 b, ControlWord word) const {
  return RecordComparison(Op::Cmp, word, a, b, inner_.Compare(a, b, word));
}

Int64Result RecordingEngine::StoreInt64(Extended80 x, ControlWord word) const {
  // The integer goes into its own signed field, not into raw. Explain looks for Op::Fist to find
  // the step behind an output line, so this operation code must stay with this store.
  const Int64Result result = inner_.StoreInt64(x, word);
  EngineStep step = Asked(Op::Fist, word, x, {});
  step.integer = result.value;
  step.flags = result.flags;
  steps_.push_back(step);
  return result;
}

// Serves the stores whose result is a bit pattern, floating or integer; the pattern goes into raw,
// and value and integer stay at their defaults.
StoreResult RecordingEngine::RecordStore(Op op, ControlWord word, Extended80 x,
                                         StoreResult result) const {
  EngineStep step = Asked(op, word, x, {});
  step.raw = result.bits;
  step.flags = result.flags;
  steps_.push_back(step);
  return result;
}

// The outcome goes into comparison. That field defaults to Equal, so it says something only on
// steps whose op is a comparison.
ComparisonResult RecordingEngine::RecordComparison(Op op, ControlWord word, Extended80 a,
                                                   Extended80 b, ComparisonResult result) const {
  EngineStep step = Asked(op, word, a, b);
  step.comparison = result.outcome;
  step.flags = result.flags;
  steps_.push_back(step);
  return result;
}

// Besides the remainder, the quotient and the incomplete mark are kept, so two engines that agree
// on the value but not on these still count as different.
RemainderResult RecordingEngine::RecordRemainder(Op op, ControlWord word, Extended80 a,
                                                 Extended80 b, RemainderResult result) const {
  EngineStep step = Asked(op, word, a, b);
  step.value = result.value();
  step.quotient = result.quotient;
  step.incomplete = result.incomplete;
  step.flags = result.flags;
  steps_.push_back(step);
  return result;
}

ExtendedResult RecordingEngine::LoadFloat(std::uint32_t bits, ControlWord word) const {
  return Record(Op::FromF32, word, {}, {}, bits, inner_.LoadFloat(bits, word));
}

ExtendedResult RecordingEngine::LoadInt16(std::int16_t n, ControlWord word) const {
  // Goes through the unsigned type of the same width, so -1 is recorded as FFFF.
  return Record(Op::FromI16, word, {}, {}, static_cast<std::uint16_t>(n),
                inner_.LoadInt16(n, word));
}

ExtendedResult RecordingEngine::LoadInt64(std::int64_t n, ControlWord word) const {
  // Same width on both sides, so the cast keeps the bit pattern and only changes how it is read.
  return Record(Op::FromI64, word, {}, {}, static_cast<std::uint64_t>(n),
                inner_.LoadInt64(n, word));
}

ExtendedResult RecordingEngine::SquareRoot(Extended80 x, ControlWord word) const {
  return Record(Op::Sqrt, word, x, {}, 0, inner_.SquareRoot(x, word));
}

StoreResult RecordingEngine::StoreFloat(Extended80 x, ControlWord word) const {
  return RecordStore(Op::ToF32, word, x, inner_.StoreFloat(x, word));
}

StoreResult RecordingEngine::StoreDouble(Extended80 x, ControlWord word) const {
  return RecordStore(Op::ToF64, word, x, inner_.StoreDouble(x, word));
}

StoreResult RecordingEngine::StoreInt16(Extended80 x, ControlWord word) const {
  return RecordStore(Op::Fist16, word, x, inner_.StoreInt16(x, word));
}

StoreResult RecordingEngine::StoreInt32(Extended80 x, ControlWord word) const {
  return RecordStore(Op::Fist32, word, x, inner_.StoreInt32(x, word));
}

StoreResult RecordingEngine::StoreTruncatedInt16(Extended80 x, ControlWord word) const {
  return RecordStore(Op::Fisttp16, word, x, inner_.StoreTruncatedInt16(x, word));
}

StoreResult RecordingEngine::StoreTruncatedInt32(Extended80 x, ControlWord word) const {
  return RecordStore(Op::Fisttp32, word, x, inner_.StoreTruncatedInt32(x, word));
}

// Unlike StoreInt64, this one returns a bit pattern, so its integer is found in raw and not in the
// integer field.
StoreResult RecordingEngine::StoreTruncatedInt64(Extended80 x, ControlWord word) const {
  return RecordStore(Op::Fisttp64, word, x, inner_.StoreTruncatedInt64(x, word));
}

// Recorded under its own code because the unit treats quiet NaNs differently here: an ordinary
// compare raises invalid on them, an unordered one does not.
ComparisonResult RecordingEngine::UnorderedCompare(Extended80 a, Extended80 b,
                                                   ControlWord word) const {
  return RecordComparison(Op::Ucom, word, a, b, inner_.UnorderedCompare(a, b, word));
}

// This remainder chops the quotient, while the IEEE one below rounds it to nearest: for 5 and 3
// they give 2 and -1. The operation code tells the two apart in the record.
RemainderResult RecordingEngine::PartialRemainder(Extended80 a, Extended80 b,
                                                  ControlWord word) const {
  return RecordRemainder(Op::Prem, word, a, b, inner_.PartialRemainder(a, b, word));
}

RemainderResult RecordingEngine::IeeePartialRemainder(Extended80 a, Extended80 b,
                                                      ControlWord word) const {
  return RecordRemainder(Op::Prem1, word, a, b, inner_.IeeePartialRemainder(a, b, word));
}

ExtendedResult RecordingEngine::Scale(Extended80 a, Extended80 b, ControlWord word) const {
  return Record(Op::Scale, word, a, b, 0, inner_.Scale(a, b, word));
}

ExtractResult RecordingEngine::Extract(Extended80 x, ControlWord word) const {
  // An extract has two extended results, which is more than Record can take, so the step is built
  // here: the significand goes into value and the exponent into its own field.
  const ExtractResult result = inner_.Extract(x, word);
  EngineStep step = Asked(Op::Xtract, word, x, {});
  step.value = result.significand;
  step.exponent = result.exponent;
  step.flags = result.flags;
  steps_.push_back(step);
  return result;
}

ExtendedResult RecordingEngine::Absolute(Extended80 x, ControlWord word) const {
  return Record(Op::Abs, word, x, {}, 0, inner_.Absolute(x, word));
}

ExtendedResult RecordingEngine::ChangeSign(Extended80 x, ControlWord word) const {
  return Record(Op::Chs, word, x, {}, 0, inner_.ChangeSign(x, word));
}

ExamineResult RecordingEngine::Examine(Extended80 x, ControlWord word) const {
  // The answer is a class and a sign, not a number, so value stays at its default.
  const ExamineResult result = inner_.Examine(x, word);
  EngineStep step = Asked(Op::Xam, word, x, {});
  step.kind = result.kind;
  step.negative = result.negative;
  step.flags = result.flags;
  steps_.push_back(step);
  return result;
}

}  // namespace explain
