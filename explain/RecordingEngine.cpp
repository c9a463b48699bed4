#include "explain/RecordingEngine.h"

namespace explain {
namespace {

// What came back, in the step's fields for it.
void Note(EngineStep& step, const ExtendedResult& r) { step.value = r.value(); }
void Note(EngineStep& step, const Int64Result& r) { step.integer = r.value; }
void Note(EngineStep& step, const StoreResult& r) { step.raw = r.bits; }
void Note(EngineStep& step, const ComparisonResult& r) { step.comparison = r.outcome; }
void Note(EngineStep& step, const RemainderResult& r) {
  step.value = r.value();
  step.quotient = r.quotient;
  step.incomplete = r.incomplete;
}
void Note(EngineStep& step, const ExtractResult& r) {
  step.value = r.significand;
  step.exponent = r.exponent;
}
// A trigonometric result's C2 as a remainder's incomplete bit; fsincos's
// sine where an extract's exponent goes, its cosine as the value.
void Note(EngineStep& step, const ReducedResult& r) {
  step.value = r.value();
  step.incomplete = r.outOfRange;
}
void Note(EngineStep& step, const ReducedPairResult& r) {
  step.value = r.cosine;
  step.exponent = r.sine;
  step.incomplete = r.outOfRange;
}
void Note(EngineStep& step, const ExamineResult& r) {
  step.kind = r.kind;
  step.negative = r.negative;
}

}  // namespace

template <class Result>
Result RecordingEngine::Record(Op op, ControlWord word, Extended80 a, Extended80 b,
                               std::uint64_t raw, Result result) const {
  EngineStep step;
  step.op = op;
  step.word = word;
  step.a = a;
  step.b = b;
  step.raw = raw;
  Note(step, result);
  step.flags = result.flags;
  steps_.push_back(step);
  return result;
}

// An entry's operands as a step shows them: a and b, or a load's memory
// operand as the bits it reads.
#define X87_ASKED_Two a, b, 0
#define X87_ASKED_One x, {}, 0
#define X87_ASKED_YX x, y, 0
#define X87_ASKED_I16 {}, {}, static_cast<std::uint16_t>(n)
#define X87_ASKED_I32 {}, {}, static_cast<std::uint32_t>(n)
#define X87_ASKED_I64 {}, {}, static_cast<std::uint64_t>(n)
#define X87_ASKED_F32 {}, {}, bits
#define X87_ASKED_F64 {}, {}, bits
#define X87_RECORDED(Method, Case, name, c, Operands, Result, hardware)                          \
  X87_RESULT_##Result RecordingEngine::Method(X87_OPERANDS_##Operands, ControlWord word) const { \
    return Record(Op::Case, word, X87_ASKED_##Operands,                                          \
                  inner_.Method(X87_ARGUMENTS_##Operands, word));                                \
  }
X87_VALUE_OPERATIONS(X87_RECORDED)

}  // namespace explain
