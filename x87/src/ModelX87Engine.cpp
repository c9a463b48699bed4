/*
 * Carries out x87 operations by calling the software arithmetic in x87::model, and decides where
 * the flags they raise end up. An operation is usually handed as a lambda to Reported, while short
 * common cases are computed inline and passed through Kept, or returned directly where no flag can
 * arise. Between OpenSeries and CloseSeries the flags can gather in series_, shared state that
 * even the const operations update. Rounding and precision come from the ControlWord passed with
 * each call, not from controlWord_.
 */
#include "x87/ModelX87Engine.h"

#include "model/Arithmetic.h"
#include "model/StoreInteger.h"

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
template <class Operation, class... Args>
auto ModelX87Engine::Reported(Operation operation, Args... args) const {
  if (series_.accumulates) [[unlikely]]
    return Accumulated(operation, args...);
  return operation(args...);
}

// For the rarer operands of methods whose common case is inline. The series test is still needed,
// since these operands can raise flags, but it is made in here so that the inline path carries
// none of it.
template <class Operation, class... Args>
[[gnu::noinline]] auto ModelX87Engine::ReportedOutOfLine(Operation operation, Args... args) const {
  return Reported(operation, args...);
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

// The counterpart of Reported for a result already computed inline: it takes the value rather than
// the operation. Result must have both flags and roundedUp, as there is no fallback here for a
// type lacking C1.
template <class Result>
Result ModelX87Engine::Kept(Result result) const {
  // One path for the result, its fields cleared by a select: two paths
  // would cost the common one a reassembly of the result where they meet.
  const bool accumulates = series_.accumulates;
  if (accumulates) [[unlikely]]
    series_.accumulated = series_.accumulated | result.flags;
  result.flags = accumulates ? X87Flags() : result.flags;
  // Outside a series the mask is true and roundedUp passes unchanged; inside an accumulating one
  // it is false and clears it.
  result.roundedUp = result.roundedUp & !accumulates;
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

// The depth and mode of a series are left alone, so one that is open across a reset stays open and
// gathers again from no flags.
void ModelX87Engine::Reset() {
  controlWord_ = ControlWord(ControlWord::kPowerOn);
  series_.accumulated = {};
}

// The integer loads, and the normal float and double ones, raise no flag and
// set no C1, so a series has nothing to keep of them: inline, with no test.
ExtendedResult ModelX87Engine::LoadInt32(std::int32_t n, ControlWord) const {
  return model::LoadInt32(n);
}
ExtendedResult ModelX87Engine::LoadDouble(std::uint64_t bits, ControlWord) const {
  // A normal double fits the extended format exactly, so this path may bypass series_. Zeros,
  // denormals, infinities and NaNs take the other one, where a denormal or a signalling NaN raises
  // a flag.
  if (model::IsNormalDouble(bits)) [[likely]]
    return model::LoadNormalDouble(bits);
  return ReportedOutOfLine([](std::uint64_t bits) { return model::LoadDoubleNotNormal(bits); },
                           bits);
}
ExtendedResult ModelX87Engine::Add(Extended80 a, Extended80 b, ControlWord word) const {
  // The lambda settles which model::Add is meant: the name is overloaded with a version taking a
  // bias, so Operation could not be deduced from it alone.
  return Reported(
      [](Extended80 a, Extended80 b, ControlWord word) { return model::Add(a, b, word); }, a, b,
      word);
}
ExtendedResult ModelX87Engine::Subtract(Extended80 a, Extended80 b, ControlWord word) const {
  return Reported(
      [](Extended80 a, Extended80 b, ControlWord word) { return model::Subtract(a, b, word); }, a,
      b, word);
}
ExtendedResult ModelX87Engine::Multiply(Extended80 a, Extended80 b, ControlWord word) const {
  return Reported(
      [](Extended80 a, Extended80 b, ControlWord word) { return model::Multiply(a, b, word); }, a,
      b, word);
}
ExtendedResult ModelX87Engine::Divide(Extended80 a, Extended80 b, ControlWord word) const {
  return Reported(
      [](Extended80 a, Extended80 b, ControlWord word) { return model::Divide(a, b, word); }, a, b,
      word);
}
ComparisonResult ModelX87Engine::Compare(Extended80 a, Extended80 b, ControlWord) const {
  return Reported([](Extended80 a, Extended80 b) { return model::Compare(a, b); }, a, b);
}
ExtendedResult ModelX87Engine::RoundToIntegral(Extended80 x, ControlWord word) const {
  return Reported([](Extended80 x, ControlWord word) { return model::RoundToIntegral(x, word); }, x,
                  word);
}
Int64Result ModelX87Engine::StoreInt64(Extended80 x, ControlWord word) const {
  return Reported([](Extended80 x, ControlWord word) { return model::StoreInt64(x, word); }, x,
                  word);
}

ExtendedResult ModelX87Engine::LoadFloat(std::uint32_t bits, ControlWord) const {
  if (model::IsNormalFloat(bits)) [[likely]]
    return model::LoadNormalFloat(bits);
  return ReportedOutOfLine([](std::uint32_t bits) { return model::LoadFloatNotNormal(bits); },
                           bits);
}
ExtendedResult ModelX87Engine::LoadInt16(std::int16_t n, ControlWord) const {
  return model::LoadInt16(n);
}
ExtendedResult ModelX87Engine::LoadInt64(std::int64_t n, ControlWord) const {
  return model::LoadInt64(n);
}
ExtendedResult ModelX87Engine::SquareRoot(Extended80 x, ControlWord word) const {
  return Reported([](Extended80 x, ControlWord word) { return model::SquareRoot(x, word); }, x,
                  word);
}
StoreResult ModelX87Engine::StoreFloat(Extended80 x, ControlWord word) const {
  return Reported([](Extended80 x, ControlWord word) { return model::StoreFloat(x, word); }, x,
                  word);
}
StoreResult ModelX87Engine::StoreDouble(Extended80 x, ControlWord word) const {
  return Reported([](Extended80 x, ControlWord word) { return model::StoreDouble(x, word); }, x,
                  word);
}
// The integer stores' common cases inline, the rest out of line.
StoreResult ModelX87Engine::StoreInt16(Extended80 x, ControlWord word) const {
  // Being normal says nothing of the size of x, so StoreNarrow<16> also receives values beyond 16
  // bits. The template argument is the width of the destination in bits.
  if (model::IsNormal(x)) [[likely]]
    return Kept(model::StoreNarrow<16>(x, word.Rounding()));
  return ReportedOutOfLine(
      [](Extended80 x, ControlWord word) { return model::StoreInt16(x, word); }, x, word);
}
StoreResult ModelX87Engine::StoreInt32(Extended80 x, ControlWord word) const {
  if (model::IsNormal(x)) [[likely]]
    return Kept(model::StoreNarrow<32>(x, word.Rounding()));
  return ReportedOutOfLine(
      [](Extended80 x, ControlWord word) { return model::StoreInt32(x, word); }, x, word);
}
StoreResult ModelX87Engine::StoreTruncatedInt16(Extended80 x, ControlWord) const {
  // Unlike the rounding stores, the inline path here is guarded by a range test for the
  // destination width, and whatever fails it goes out of line. The control word is unnamed because
  // truncation does not depend on its rounding mode.
  if (model::TruncatesInRange<16>(x)) [[likely]]
    return Kept(model::StoreTruncated<16>(x));
  return ReportedOutOfLine([](Extended80 x) { return model::StoreTruncatedInt16(x); }, x);
}
StoreResult ModelX87Engine::StoreTruncatedInt32(Extended80 x, ControlWord) const {
  if (model::TruncatesInRange<32>(x)) [[likely]]
    return Kept(model::StoreTruncated<32>(x));
  return ReportedOutOfLine([](Extended80 x) { return model::StoreTruncatedInt32(x); }, x);
}
StoreResult ModelX87Engine::StoreTruncatedInt64(Extended80 x, ControlWord) const {
  if (model::TruncatesInRange<64>(x)) [[likely]]
    return Kept(model::StoreTruncated<64>(x));
  return ReportedOutOfLine([](Extended80 x) { return model::StoreTruncatedInt64(x); }, x);
}
ComparisonResult ModelX87Engine::UnorderedCompare(Extended80 a, Extended80 b, ControlWord) const {
  return Reported([](Extended80 a, Extended80 b) { return model::UnorderedCompare(a, b); }, a, b);
}
RemainderResult ModelX87Engine::PartialRemainder(Extended80 a, Extended80 b, ControlWord) const {
  // The last argument selects the kind of remainder: false here, true for the IEEE form below.
  // Neither is passed the control word.
  return Reported([](Extended80 a, Extended80 b) { return model::PartialRemainder(a, b, false); },
                  a, b);
}
RemainderResult ModelX87Engine::IeeePartialRemainder(Extended80 a, Extended80 b,
                                                     ControlWord) const {
  return Reported([](Extended80 a, Extended80 b) { return model::PartialRemainder(a, b, true); }, a,
                  b);
}
ExtendedResult ModelX87Engine::Scale(Extended80 a, Extended80 b, ControlWord word) const {
  return Reported(
      [](Extended80 a, Extended80 b, ControlWord word) { return model::Scale(a, b, word); }, a, b,
      word);
}
ExtractResult ModelX87Engine::Extract(Extended80 x, ControlWord) const {
  return Reported([](Extended80 x) { return model::Extract(x); }, x);
}
ExtendedResult ModelX87Engine::Absolute(Extended80 x, ControlWord) const {
  return Reported([](Extended80 x) { return model::Absolute(x); }, x);
}
ExtendedResult ModelX87Engine::ChangeSign(Extended80 x, ControlWord) const {
  return Reported([](Extended80 x) { return model::ChangeSign(x); }, x);
}
ExamineResult ModelX87Engine::Examine(Extended80 x, ControlWord) const {
  return Reported([](Extended80 x) { return model::Examine(x); }, x);
}

}  // namespace x87
