#pragma once

// The model's function for each entry of the value operations' list
// (x87/ValueOperations.h), by its name and with the engine's parameters:
// what the model's engine and the C interface both call. Where the model's
// own function has those parameters, it is named here, not wrapped: a
// wrapper would cost the engine its tail call. The loads' common cases are
// inline, so that either reaches them with no call. Each integer store's
// test and common case are one function, kept out of line (in each user):
// inlined into a caller's return, the result would be taken apart and put
// together again where its two cases meet.
#include "model/Arithmetic.h"
#include "model/Load.h"
#include "model/StoreInteger.h"
#include "model/RuledTranscendental.h"

namespace x87::model::op {

inline constexpr ExtendedResult (*Add)(Extended80, Extended80, ControlWord) = model::Add;
inline constexpr ExtendedResult (*Subtract)(Extended80, Extended80, ControlWord) = model::Subtract;
inline constexpr ExtendedResult (*Multiply)(Extended80, Extended80, ControlWord) = model::Multiply;
inline constexpr ExtendedResult (*Divide)(Extended80, Extended80, ControlWord) = model::Divide;
inline constexpr ExtendedResult (*RoundToIntegral)(Extended80,
                                                   ControlWord) = model::RoundToIntegral;
inline constexpr Int64Result (*StoreInt64)(Extended80, ControlWord) = model::StoreInt64;
inline ExtendedResult LoadInt32(std::int32_t n, ControlWord) { return model::LoadInt32(n); }
inline ExtendedResult LoadDouble(std::uint64_t bits, ControlWord) {
  if (IsNormalDouble(bits)) [[likely]]
    return LoadNormalDouble(bits);
  return LoadDoubleNotNormal(bits);
}
inline ComparisonResult Compare(Extended80 a, Extended80 b, ControlWord) {
  return model::Compare(a, b);
}
inline constexpr ExtendedResult (*SquareRoot)(Extended80, ControlWord) = model::SquareRoot;
inline constexpr StoreResult (*StoreFloat)(Extended80, ControlWord) = model::StoreFloat;
inline constexpr StoreResult (*StoreDouble)(Extended80, ControlWord) = model::StoreDouble;
inline ExtendedResult LoadFloat(std::uint32_t bits, ControlWord) {
  if (IsNormalFloat(bits)) [[likely]]
    return LoadNormalFloat(bits);
  return LoadFloatNotNormal(bits);
}
inline ExtendedResult LoadInt16(std::int16_t n, ControlWord) { return model::LoadInt16(n); }
inline ExtendedResult LoadInt64(std::int64_t n, ControlWord) { return model::LoadInt64(n); }
[[gnu::noinline]] inline StoreResult StoreInt16(Extended80 x, ControlWord word) {
  if (IsNormal(x)) [[likely]]
    return StoreNarrow<16>(x, word.Rounding());
  return model::StoreInt16(x, word);
}
[[gnu::noinline]] inline StoreResult StoreInt32(Extended80 x, ControlWord word) {
  if (IsNormal(x)) [[likely]]
    return StoreNarrow<32>(x, word.Rounding());
  return model::StoreInt32(x, word);
}
[[gnu::noinline]] inline StoreResult StoreTruncatedInt16(Extended80 x, ControlWord) {
  if (TruncatesInRange<16>(x)) [[likely]]
    return StoreTruncated<16>(x);
  return model::StoreTruncatedInt16(x);
}
[[gnu::noinline]] inline StoreResult StoreTruncatedInt32(Extended80 x, ControlWord) {
  if (TruncatesInRange<32>(x)) [[likely]]
    return StoreTruncated<32>(x);
  return model::StoreTruncatedInt32(x);
}
[[gnu::noinline]] inline StoreResult StoreTruncatedInt64(Extended80 x, ControlWord) {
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
inline constexpr ExtendedResult (*Scale)(Extended80, Extended80, ControlWord) = model::Scale;
inline ExtractResult Extract(Extended80 x, ControlWord) { return model::Extract(x); }
inline ExtendedResult Absolute(Extended80 x, ControlWord) { return model::Absolute(x); }
inline ExtendedResult ChangeSign(Extended80 x, ControlWord) { return model::ChangeSign(x); }
inline ExamineResult Examine(Extended80 x, ControlWord) { return model::Examine(x); }

// The transcendentals, every exception masked: fsincos's flags are both
// results', its C1 the sine's; fptan's 1.0 is the unit's, not the value's.
inline ReducedResult Sine(Extended80 x, ControlWord word) {
  const TrigonometricResult r = model::Sine(x, word);
  return {r.result, r.outOfRange};
}
inline ReducedResult Cosine(Extended80 x, ControlWord word) {
  const TrigonometricResult r = model::Cosine(x, word);
  return {r.result, r.outOfRange};
}
inline ReducedPairResult SineCosine(Extended80 x, ControlWord word) {
  const model::SineCosineResult r = model::SineCosine(x, word);
  if (r.outOfRange) return {x, x, {}, false, true};
  return {r.sine.value(), r.cosine.value(), r.sine.flags | r.cosine.flags, r.sine.roundedUp, false};
}
// fptan, f2xm1, fpatan, fyl2x and fyl2xp1 as the unit delivers them, by
// this processor's rules.
inline ReducedResult Tangent(Extended80 x, ControlWord word) {
  const TrigonometricResult r = ruled::Tangent(x, word, 0, kAmdZen3);
  return {r.result, r.outOfRange};
}
inline ExtendedResult Arctangent(Extended80 y, Extended80 x, ControlWord word) {
  return ruled::Arctangent(y, x, word, 0, kAmdZen3);
}
inline ExtendedResult TwoToXMinusOne(Extended80 x, ControlWord word) {
  return ruled::TwoToXMinusOne(x, word, 0, kAmdZen3);
}
inline ExtendedResult YLog2X(Extended80 y, Extended80 x, ControlWord word) {
  return ruled::YLog2X(y, x, word, 0, kAmdZen3);
}
inline ExtendedResult YLog2XPlus1(Extended80 y, Extended80 x, ControlWord word) {
  return ruled::YLog2XPlus1(y, x, word, 0, kAmdZen3);
}

}  // namespace x87::model::op
