#include "support/TracingEngine.h"

#include <ostream>

#include "numeric/cases/Operations.h"

namespace testing_support {
namespace {

// Steps are named as the case tables name the operations.
std::string StepName(numeric::cases::Op op) {
  return std::string(numeric::cases::OperationName(op));
}
using numeric::cases::Op;

}  // namespace

using numeric::ControlWord;
using numeric::Extended80;
using numeric::ExtendedResult;

std::ostream& operator<<(std::ostream& out, const Step& step) {
  return out << step.op << ' ' << step.a << ' ' << step.b << " -> " << step.result;
}

ExtendedResult TracingEngine::Record(std::string op, Extended80 a, Extended80 b,
                                     ExtendedResult result) const {
  steps_.push_back({std::move(op), a, b, result.value});
  return result;
}

ExtendedResult TracingEngine::LoadInt32(std::int32_t n, ControlWord word) const {
  return Record(StepName(Op::FromI32), {}, {}, inner_.LoadInt32(n, word));
}

ExtendedResult TracingEngine::LoadDouble(std::uint64_t bits, ControlWord word) const {
  return Record(StepName(Op::FromF64), {}, {}, inner_.LoadDouble(bits, word));
}

ExtendedResult TracingEngine::Add(Extended80 a, Extended80 b, ControlWord word) const {
  return Record(StepName(Op::Add), a, b, inner_.Add(a, b, word));
}

ExtendedResult TracingEngine::Subtract(Extended80 a, Extended80 b, ControlWord word) const {
  return Record(StepName(Op::Sub), a, b, inner_.Subtract(a, b, word));
}

ExtendedResult TracingEngine::Multiply(Extended80 a, Extended80 b, ControlWord word) const {
  return Record(StepName(Op::Mul), a, b, inner_.Multiply(a, b, word));
}

ExtendedResult TracingEngine::Divide(Extended80 a, Extended80 b, ControlWord word) const {
  return Record(StepName(Op::Div), a, b, inner_.Divide(a, b, word));
}

numeric::ComparisonResult TracingEngine::Compare(Extended80 a, Extended80 b,
                                                 ControlWord word) const {
  steps_.push_back({StepName(Op::Cmp), a, b, {}});
  return inner_.Compare(a, b, word);
}

ExtendedResult TracingEngine::RoundToIntegral(Extended80 x, ControlWord word) const {
  return Record(StepName(Op::Rint), x, {}, inner_.RoundToIntegral(x, word));
}

numeric::Int64Result TracingEngine::StoreInt64(Extended80 x, ControlWord word) const {
  steps_.push_back({StepName(Op::Fist), x, {}, {}});
  return inner_.StoreInt64(x, word);
}

}  // namespace testing_support
