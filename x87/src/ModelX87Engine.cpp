#include "x87/ModelX87Engine.h"

#include "model/ValueOperations.h"

namespace x87 {

namespace {

// C1 cleared in the results that carry it.
template <class Result>
auto Unreported(Result& result, int) -> decltype(result.roundedUp = false, void()) {
  result.roundedUp = false;
}
// Chosen for results without a roundedUp field: the other overload then drops out of overload
// resolution. Where both fit, the literal 0 passed by the caller prefers int to long, so the
// clearing version wins.
template <class Result>
void Unreported(Result&, long) {}

}  // namespace

// Outside a series that accumulates, the result as the operation gives it,
// the call to it a jump, so that the wrapper needs no frame. In one, the
// result has no flags (and no C1): they are kept with every other raised
// since the series opened, as the hardware's status word keeps them; that
// path is a jump to a function of its own, so that it costs the common
// case nothing.
// The operations that raise no flag and set no C1, whatever their operand:
// a series has nothing of theirs to keep, so they need no test of it, and
// being inline, with one they would be taken apart and put together again
// where its two ways meet.
template <auto operation>
constexpr bool kRaisesNothing = false;
template <>
constexpr bool kRaisesNothing<model::op::Absolute> = true;
template <>
constexpr bool kRaisesNothing<model::op::ChangeSign> = true;
template <>
constexpr bool kRaisesNothing<model::op::Examine> = true;

template <auto operation, class... Args>
auto ModelX87Engine::Reported(Args... args) const {
  if constexpr (kRaisesNothing<operation>) {
    return operation(args...);
  } else {
    if (series_.accumulates) [[unlikely]]
      return Accumulated(operation, args...);
    return operation(args...);
  }
}

template <class Operation, class... Args>
[[gnu::noinline]] auto ModelX87Engine::Accumulated(Operation operation, Args... args) const {
  auto result = operation(args...);
  // Flags are only ever added here: an operation raising z followed by one raising p leaves both
  // in the series, while each result comes back with none. The merge has to come before
  // result.flags is cleared, or the flags would be lost.
  series_.accumulated = series_.accumulated | result.flags;
  result.flags = {};
  Unreported(result, 0);
  return result;
}

// Series nest, and only the outermost call chooses the mode and empties the accumulated flags. An
// inner call just raises the depth, its argument ignored, so that it cannot discard what the outer
// series has gathered.
void ModelX87Engine::OpenSeries(SeriesFlags flags) const {
  if (series_.depth++ != 0) return;
  series_.accumulates = flags == SeriesFlags::Accumulated;
  series_.accumulated = {};
}

void ModelX87Engine::CloseSeries() const {
  // With two series open, the first close takes the depth from 2 to 1 and accumulation goes on;
  // the second reaches 0 and ends it. The accumulated flags are left in place until the next
  // outermost open or a Reset.
  if (--series_.depth == 0) series_.accumulates = false;
}

void ModelX87Engine::Reset() {
  controlWord_ = ControlWord(ControlWord::kPowerOn);
  series_.accumulated = {};
}

// Each operation is the model's function of its entry, inline: its common
// case reached with one test of the series. An integer load is exact and
// raises nothing, so it has nothing to accumulate and needs no test at all;
// nor does a float or double load of a normal number.
#define X87_MODEL_BODY_Two(Method) return Reported<model::op::Method>(a, b, word);
#define X87_MODEL_BODY_One(Method) return Reported<model::op::Method>(x, word);
#define X87_MODEL_BODY_YX(Method) return Reported<model::op::Method>(y, x, word);
#define X87_MODEL_BODY_I16(Method) return model::op::Method(n, word);
#define X87_MODEL_BODY_I32(Method) return model::op::Method(n, word);
#define X87_MODEL_BODY_I64(Method) return model::op::Method(n, word);
#define X87_MODEL_BODY_F32(Method)                                        \
  if (model::IsNormalFloat(bits)) [[likely]]                              \
    return model::LoadNormalFloat(bits);                                  \
  return Reported<model::op::Method>(bits, word);
#define X87_MODEL_BODY_F64(Method)                                        \
  if (model::IsNormalDouble(bits)) [[likely]]                             \
    return model::LoadNormalDouble(bits);                                 \
  return Reported<model::op::Method>(bits, word);
#define X87_MODEL_OPERATION(Method, Case, name, c, Operands, Result, hardware)                  \
  X87_RESULT_##Result ModelX87Engine::Method(X87_OPERANDS_##Operands, ControlWord word) const { \
    X87_MODEL_BODY_##Operands(Method)                                                          \
  }
X87_VALUE_OPERATIONS(X87_MODEL_OPERATION)

}  // namespace x87
