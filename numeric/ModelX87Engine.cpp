/*
 * Answers each x87 operation by calling its integer model, handing the flags of the result to
 * Accumulate, then returning that result unchanged. The control word comes in with each call; the
 * stored controlWord_ is not consulted by the operations here. It is passed on only where the
 * model takes it, and is left unnamed elsewhere. Series calls bracket a run of operations and
 * share series_, which holds the nesting depth, the flag mode and the accumulated flags.
 */
#include "numeric/ModelX87Engine.h"

#include "numeric/model/Arithmetic.h"

namespace numeric {

void ModelX87Engine::OpenSeries(SeriesFlags flags) const {
  // Only the outermost open sets the mode and clears the flags. An inner open just deepens the
  // nesting, so its own flags argument has no effect: opening twice takes depth to 1, then 2, with
  // the first mode kept.
  if (series_.depth++ != 0) return;
  series_.perOperation = flags == SeriesFlags::PerOperation;
  series_.accumulated = {};
}

// Must pair with one OpenSeries, since the next open starts afresh only from depth zero. The
// accumulated flags stay in place until then or until Reset.
void ModelX87Engine::CloseSeries() const { --series_.depth; }

// Leaves the depth and mode alone, so a series that is open stays open, with its flags emptied.
void ModelX87Engine::Reset() {
  controlWord_ = ControlWord(ControlWord::kPowerOn);
  series_.accumulated = {};
}

// The word is not needed: any 32-bit integer fits the 64-bit significand exactly, so there is
// nothing to round.
ExtendedResult ModelX87Engine::LoadInt32(std::int32_t n, ControlWord) const {
  auto result = model::LoadInt32(n);
  Accumulate(result.flags);
  return result;
}
// Widening 53 significant bits to 64 is exact too, but flags still matter, as a denormal or
// signaling NaN operand can raise one.
ExtendedResult ModelX87Engine::LoadDouble(std::uint64_t bits, ControlWord) const {
  auto result = model::LoadDouble(bits);
  Accumulate(result.flags);
  return result;
}
ExtendedResult ModelX87Engine::Add(Extended80 a, Extended80 b, ControlWord word) const {
  auto result = model::Add(a, b, word);
  Accumulate(result.flags);
  return result;
}
ExtendedResult ModelX87Engine::Subtract(Extended80 a, Extended80 b, ControlWord word) const {
  auto result = model::Subtract(a, b, word);
  Accumulate(result.flags);
  return result;
}
ExtendedResult ModelX87Engine::Multiply(Extended80 a, Extended80 b, ControlWord word) const {
  auto result = model::Multiply(a, b, word);
  Accumulate(result.flags);
  return result;
}
ExtendedResult ModelX87Engine::Divide(Extended80 a, Extended80 b, ControlWord word) const {
  auto result = model::Divide(a, b, word);
  Accumulate(result.flags);
  return result;
}
ComparisonResult ModelX87Engine::Compare(Extended80 a, Extended80 b, ControlWord) const {
  auto result = model::Compare(a, b);
  Accumulate(result.flags);
  return result;
}
ExtendedResult ModelX87Engine::RoundToIntegral(Extended80 x, ControlWord word) const {
  auto result = model::RoundToIntegral(x, word);
  Accumulate(result.flags);
  return result;
}
Int64Result ModelX87Engine::StoreInt64(Extended80 x, ControlWord word) const {
  auto result = model::StoreInt64(x, word);
  Accumulate(result.flags);
  return result;
}

ExtendedResult ModelX87Engine::LoadFloat(std::uint32_t bits, ControlWord) const {
  auto result = model::LoadFloat(bits);
  Accumulate(result.flags);
  return result;
}
ExtendedResult ModelX87Engine::LoadInt16(std::int16_t n, ControlWord) const {
  auto result = model::LoadInt16(n);
  Accumulate(result.flags);
  return result;
}
// Even the most negative value, with magnitude 2^63, fits the significand without rounding.
ExtendedResult ModelX87Engine::LoadInt64(std::int64_t n, ControlWord) const {
  auto result = model::LoadInt64(n);
  Accumulate(result.flags);
  return result;
}
ExtendedResult ModelX87Engine::SquareRoot(Extended80 x, ControlWord word) const {
  auto result = model::SquareRoot(x, word);
  Accumulate(result.flags);
  return result;
}
// Narrowing to 24 significant bits can round, so unlike LoadFloat this needs the word.
StoreResult ModelX87Engine::StoreFloat(Extended80 x, ControlWord word) const {
  auto result = model::StoreFloat(x, word);
  Accumulate(result.flags);
  return result;
}
StoreResult ModelX87Engine::StoreDouble(Extended80 x, ControlWord word) const {
  auto result = model::StoreDouble(x, word);
  Accumulate(result.flags);
  return result;
}
StoreResult ModelX87Engine::StoreInt16(Extended80 x, ControlWord word) const {
  // The arguments after x are the width in bits and whether to truncate; false leaves rounding to
  // the word.
  auto result = model::StoreInteger(x, 16, false, word);
  Accumulate(result.flags);
  return result;
}
StoreResult ModelX87Engine::StoreInt32(Extended80 x, ControlWord word) const {
  auto result = model::StoreInteger(x, 32, false, word);
  Accumulate(result.flags);
  return result;
}
// Truncation is forced here, so 2.7 stores as 2 even when the word asks for rounding to nearest.
StoreResult ModelX87Engine::StoreTruncatedInt16(Extended80 x, ControlWord word) const {
  auto result = model::StoreInteger(x, 16, true, word);
  Accumulate(result.flags);
  return result;
}
StoreResult ModelX87Engine::StoreTruncatedInt32(Extended80 x, ControlWord word) const {
  auto result = model::StoreInteger(x, 32, true, word);
  Accumulate(result.flags);
  return result;
}
StoreResult ModelX87Engine::StoreTruncatedInt64(Extended80 x, ControlWord word) const {
  auto result = model::StoreInteger(x, 64, true, word);
  Accumulate(result.flags);
  return result;
}
// Differs from Compare on quiet NaN operands, which raise Invalid there but not here.
ComparisonResult ModelX87Engine::UnorderedCompare(Extended80 a, Extended80 b, ControlWord) const {
  auto result = model::UnorderedCompare(a, b);
  Accumulate(result.flags);
  return result;
}
// A remainder is exact, so no rounding mode applies. The last argument picks how the quotient is
// rounded: false chops it, so 5 by 3 has quotient 1 and remainder 2.
RemainderResult ModelX87Engine::PartialRemainder(Extended80 a, Extended80 b, ControlWord) const {
  auto result = model::PartialRemainder(a, b, false);
  Accumulate(result.flags);
  return result;
}
RemainderResult ModelX87Engine::IeeePartialRemainder(Extended80 a, Extended80 b,
                                                     ControlWord) const {
  // True takes the quotient to nearest: 5 by 3 has quotient 2 and remainder -1.
  auto result = model::PartialRemainder(a, b, true);
  Accumulate(result.flags);
  return result;
}
ExtendedResult ModelX87Engine::Scale(Extended80 a, Extended80 b, ControlWord word) const {
  auto result = model::Scale(a, b, word);
  Accumulate(result.flags);
  return result;
}
ExtractResult ModelX87Engine::Extract(Extended80 x, ControlWord) const {
  auto result = model::Extract(x);
  Accumulate(result.flags);
  return result;
}
ExtendedResult ModelX87Engine::Absolute(Extended80 x, ControlWord) const {
  auto result = model::Absolute(x);
  Accumulate(result.flags);
  return result;
}
ExtendedResult ModelX87Engine::ChangeSign(Extended80 x, ControlWord) const {
  auto result = model::ChangeSign(x);
  Accumulate(result.flags);
  return result;
}
ExamineResult ModelX87Engine::Examine(Extended80 x, ControlWord) const {
  auto result = model::Examine(x);
  Accumulate(result.flags);
  return result;
}

}  // namespace numeric
