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

}  // namespace numeric
