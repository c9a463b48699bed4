#include "x87/ModelX87Engine.h"

#include "model/Arithmetic.h"

namespace x87 {

void ModelX87Engine::OpenSeries(SeriesFlags flags) const {
  if (series_.depth++ != 0) return;
  series_.accumulates = flags == SeriesFlags::Accumulated;
  series_.accumulated = {};
}

void ModelX87Engine::CloseSeries() const {
  if (--series_.depth == 0) series_.accumulates = false;
}

void ModelX87Engine::Reset() {
  controlWord_ = ControlWord(ControlWord::kPowerOn);
  series_.accumulated = {};
}

ExtendedResult ModelX87Engine::LoadInt32(std::int32_t n, ControlWord) const {
  return Reported([&] { return model::LoadInt32(n); });
}
ExtendedResult ModelX87Engine::LoadDouble(std::uint64_t bits, ControlWord) const {
  return Reported([&] { return model::LoadDouble(bits); });
}
ExtendedResult ModelX87Engine::Add(Extended80 a, Extended80 b, ControlWord word) const {
  return Reported([&] { return model::Add(a, b, word); });
}
ExtendedResult ModelX87Engine::Subtract(Extended80 a, Extended80 b, ControlWord word) const {
  return Reported([&] { return model::Subtract(a, b, word); });
}
ExtendedResult ModelX87Engine::Multiply(Extended80 a, Extended80 b, ControlWord word) const {
  return Reported([&] { return model::Multiply(a, b, word); });
}
ExtendedResult ModelX87Engine::Divide(Extended80 a, Extended80 b, ControlWord word) const {
  return Reported([&] { return model::Divide(a, b, word); });
}
ComparisonResult ModelX87Engine::Compare(Extended80 a, Extended80 b, ControlWord) const {
  return Reported([&] { return model::Compare(a, b); });
}
ExtendedResult ModelX87Engine::RoundToIntegral(Extended80 x, ControlWord word) const {
  return Reported([&] { return model::RoundToIntegral(x, word); });
}
Int64Result ModelX87Engine::StoreInt64(Extended80 x, ControlWord word) const {
  return Reported([&] { return model::StoreInt64(x, word); });
}

ExtendedResult ModelX87Engine::LoadFloat(std::uint32_t bits, ControlWord) const {
  return Reported([&] { return model::LoadFloat(bits); });
}
ExtendedResult ModelX87Engine::LoadInt16(std::int16_t n, ControlWord) const {
  return Reported([&] { return model::LoadInt16(n); });
}
ExtendedResult ModelX87Engine::LoadInt64(std::int64_t n, ControlWord) const {
  return Reported([&] { return model::LoadInt64(n); });
}
ExtendedResult ModelX87Engine::SquareRoot(Extended80 x, ControlWord word) const {
  return Reported([&] { return model::SquareRoot(x, word); });
}
StoreResult ModelX87Engine::StoreFloat(Extended80 x, ControlWord word) const {
  return Reported([&] { return model::StoreFloat(x, word); });
}
StoreResult ModelX87Engine::StoreDouble(Extended80 x, ControlWord word) const {
  return Reported([&] { return model::StoreDouble(x, word); });
}
StoreResult ModelX87Engine::StoreInt16(Extended80 x, ControlWord word) const {
  return Reported([&] { return model::StoreInt16(x, word); });
}
StoreResult ModelX87Engine::StoreInt32(Extended80 x, ControlWord word) const {
  return Reported([&] { return model::StoreInt32(x, word); });
}
StoreResult ModelX87Engine::StoreTruncatedInt16(Extended80 x, ControlWord) const {
  return Reported([&] { return model::StoreTruncatedInt16(x); });
}
StoreResult ModelX87Engine::StoreTruncatedInt32(Extended80 x, ControlWord) const {
  return Reported([&] { return model::StoreTruncatedInt32(x); });
}
StoreResult ModelX87Engine::StoreTruncatedInt64(Extended80 x, ControlWord) const {
  return Reported([&] { return model::StoreTruncatedInt64(x); });
}
ComparisonResult ModelX87Engine::UnorderedCompare(Extended80 a, Extended80 b, ControlWord) const {
  return Reported([&] { return model::UnorderedCompare(a, b); });
}
RemainderResult ModelX87Engine::PartialRemainder(Extended80 a, Extended80 b, ControlWord) const {
  return Reported([&] { return model::PartialRemainder(a, b, false); });
}
RemainderResult ModelX87Engine::IeeePartialRemainder(Extended80 a, Extended80 b,
                                                     ControlWord) const {
  return Reported([&] { return model::PartialRemainder(a, b, true); });
}
ExtendedResult ModelX87Engine::Scale(Extended80 a, Extended80 b, ControlWord word) const {
  return Reported([&] { return model::Scale(a, b, word); });
}
ExtractResult ModelX87Engine::Extract(Extended80 x, ControlWord) const {
  return Reported([&] { return model::Extract(x); });
}
ExtendedResult ModelX87Engine::Absolute(Extended80 x, ControlWord) const {
  return Reported([&] { return model::Absolute(x); });
}
ExtendedResult ModelX87Engine::ChangeSign(Extended80 x, ControlWord) const {
  return Reported([&] { return model::ChangeSign(x); });
}
ExamineResult ModelX87Engine::Examine(Extended80 x, ControlWord) const {
  return Reported([&] { return model::Examine(x); });
}

}  // namespace x87
