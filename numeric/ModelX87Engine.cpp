#include "numeric/ModelX87Engine.h"

#include "numeric/model/Arithmetic.h"

namespace numeric {

ExtendedResult ModelX87Engine::LoadInt32(std::int32_t n, ControlWord) const {
  return model::LoadInt32(n);
}
ExtendedResult ModelX87Engine::LoadDouble(std::uint64_t bits, ControlWord) const {
  return model::LoadDouble(bits);
}
ExtendedResult ModelX87Engine::Add(Extended80 a, Extended80 b, ControlWord word) const {
  return model::Add(a, b, word);
}
ExtendedResult ModelX87Engine::Subtract(Extended80 a, Extended80 b, ControlWord word) const {
  return model::Subtract(a, b, word);
}
ExtendedResult ModelX87Engine::Multiply(Extended80 a, Extended80 b, ControlWord word) const {
  return model::Multiply(a, b, word);
}
ExtendedResult ModelX87Engine::Divide(Extended80 a, Extended80 b, ControlWord word) const {
  return model::Divide(a, b, word);
}
ComparisonResult ModelX87Engine::Compare(Extended80 a, Extended80 b, ControlWord) const {
  return model::Compare(a, b);
}
ExtendedResult ModelX87Engine::RoundToIntegral(Extended80 x, ControlWord word) const {
  return model::RoundToIntegral(x, word);
}
Int64Result ModelX87Engine::StoreInt64(Extended80 x, ControlWord word) const {
  return model::StoreInt64(x, word);
}

ExtendedResult ModelX87Engine::LoadFloat(std::uint32_t bits, ControlWord) const {
  return model::LoadFloat(bits);
}
ExtendedResult ModelX87Engine::LoadInt16(std::int16_t n, ControlWord) const {
  return model::LoadInt16(n);
}
ExtendedResult ModelX87Engine::LoadInt64(std::int64_t n, ControlWord) const {
  return model::LoadInt64(n);
}
ExtendedResult ModelX87Engine::SquareRoot(Extended80 x, ControlWord word) const {
  return model::SquareRoot(x, word);
}
StoreResult ModelX87Engine::StoreFloat(Extended80 x, ControlWord word) const {
  return model::StoreFloat(x, word);
}
StoreResult ModelX87Engine::StoreDouble(Extended80 x, ControlWord word) const {
  return model::StoreDouble(x, word);
}
StoreResult ModelX87Engine::StoreInt16(Extended80 x, ControlWord word) const {
  return model::StoreInteger(x, 16, false, word);
}
StoreResult ModelX87Engine::StoreInt32(Extended80 x, ControlWord word) const {
  return model::StoreInteger(x, 32, false, word);
}
StoreResult ModelX87Engine::StoreTruncatedInt16(Extended80 x, ControlWord word) const {
  return model::StoreInteger(x, 16, true, word);
}
StoreResult ModelX87Engine::StoreTruncatedInt32(Extended80 x, ControlWord word) const {
  return model::StoreInteger(x, 32, true, word);
}
StoreResult ModelX87Engine::StoreTruncatedInt64(Extended80 x, ControlWord word) const {
  return model::StoreInteger(x, 64, true, word);
}
ComparisonResult ModelX87Engine::UnorderedCompare(Extended80 a, Extended80 b, ControlWord) const {
  return model::UnorderedCompare(a, b);
}
RemainderResult ModelX87Engine::PartialRemainder(Extended80 a, Extended80 b, ControlWord) const {
  return model::PartialRemainder(a, b, false);
}
RemainderResult ModelX87Engine::IeeePartialRemainder(Extended80 a, Extended80 b,
                                                     ControlWord) const {
  return model::PartialRemainder(a, b, true);
}
ExtendedResult ModelX87Engine::Scale(Extended80 a, Extended80 b, ControlWord word) const {
  return model::Scale(a, b, word);
}
ExtractResult ModelX87Engine::Extract(Extended80 x, ControlWord) const { return model::Extract(x); }
ExtendedResult ModelX87Engine::Absolute(Extended80 x, ControlWord) const {
  return model::Absolute(x);
}
ExtendedResult ModelX87Engine::ChangeSign(Extended80 x, ControlWord) const {
  return model::ChangeSign(x);
}
ExamineResult ModelX87Engine::Examine(Extended80 x, ControlWord) const { return model::Examine(x); }

}  // namespace numeric
