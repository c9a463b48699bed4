#pragma once

// The model's function for each entry of the value operations' list
// (x87/ValueOperations.h), by its name and with the engine's parameters:
// what the model's engine and the C interface both call. The loads' and the
// integer stores' common cases are inline, so that either reaches them with
// no call.
#include "model/Arithmetic.h"
#include "model/Load.h"
#include "model/StoreInteger.h"

namespace x87::model::op {

inline ExtendedResult Add(Extended80 a, Extended80 b, ControlWord word) {
  return model::Add(a, b, word);
}
inline ExtendedResult Subtract(Extended80 a, Extended80 b, ControlWord word) {
  return model::Subtract(a, b, word);
}
inline ExtendedResult Multiply(Extended80 a, Extended80 b, ControlWord word) {
  return model::Multiply(a, b, word);
}
inline ExtendedResult Divide(Extended80 a, Extended80 b, ControlWord word) {
  return model::Divide(a, b, word);
}
inline ExtendedResult RoundToIntegral(Extended80 x, ControlWord word) {
  return model::RoundToIntegral(x, word);
}
inline Int64Result StoreInt64(Extended80 x, ControlWord word) { return model::StoreInt64(x, word); }
inline ExtendedResult LoadInt32(std::int32_t n, ControlWord) { return model::LoadInt32(n); }
inline ExtendedResult LoadDouble(std::uint64_t bits, ControlWord) {
  if (IsNormalDouble(bits)) [[likely]]
    return LoadNormalDouble(bits);
  return LoadDoubleNotNormal(bits);
}
inline ComparisonResult Compare(Extended80 a, Extended80 b, ControlWord) {
  return model::Compare(a, b);
}
inline ExtendedResult SquareRoot(Extended80 x, ControlWord word) {
  return model::SquareRoot(x, word);
}
inline StoreResult StoreFloat(Extended80 x, ControlWord word) { return model::StoreFloat(x, word); }
inline StoreResult StoreDouble(Extended80 x, ControlWord word) {
  return model::StoreDouble(x, word);
}
inline ExtendedResult LoadFloat(std::uint32_t bits, ControlWord) {
  if (IsNormalFloat(bits)) [[likely]]
    return LoadNormalFloat(bits);
  return LoadFloatNotNormal(bits);
}
inline ExtendedResult LoadInt16(std::int16_t n, ControlWord) { return model::LoadInt16(n); }
inline ExtendedResult LoadInt64(std::int64_t n, ControlWord) { return model::LoadInt64(n); }
inline StoreResult StoreInt16(Extended80 x, ControlWord word) {
  if (IsNormal(x)) [[likely]]
    return StoreNarrow<16>(x, word.Rounding());
  return model::StoreInt16(x, word);
}
inline StoreResult StoreInt32(Extended80 x, ControlWord word) {
  if (IsNormal(x)) [[likely]]
    return StoreNarrow<32>(x, word.Rounding());
  return model::StoreInt32(x, word);
}
inline StoreResult StoreTruncatedInt16(Extended80 x, ControlWord) {
  if (TruncatesInRange<16>(x)) [[likely]]
    return StoreTruncated<16>(x);
  return model::StoreTruncatedInt16(x);
}
inline StoreResult StoreTruncatedInt32(Extended80 x, ControlWord) {
  if (TruncatesInRange<32>(x)) [[likely]]
    return StoreTruncated<32>(x);
  return model::StoreTruncatedInt32(x);
}
inline StoreResult StoreTruncatedInt64(Extended80 x, ControlWord) {
  if (TruncatesInRange<64>(x)) [[likely]]
    return StoreTruncated<64>(x);
  return model::StoreTruncatedInt64(x);
}
inline ComparisonResult UnorderedCompare(Extended80 a, Extended80 b, ControlWord) {
  return model::UnorderedCompare(a, b);
}
inline RemainderResult PartialRemainder(Extended80 a, Extended80 b, ControlWord) {
  return model::PartialRemainder(a, b, false);
}
inline RemainderResult IeeePartialRemainder(Extended80 a, Extended80 b, ControlWord) {
  return model::PartialRemainder(a, b, true);
}
inline ExtendedResult Scale(Extended80 a, Extended80 b, ControlWord word) {
  return model::Scale(a, b, word);
}
inline ExtractResult Extract(Extended80 x, ControlWord) { return model::Extract(x); }
inline ExtendedResult Absolute(Extended80 x, ControlWord) { return model::Absolute(x); }
inline ExtendedResult ChangeSign(Extended80 x, ControlWord) { return model::ChangeSign(x); }
inline ExamineResult Examine(Extended80 x, ControlWord) { return model::Examine(x); }

}  // namespace x87::model::op
