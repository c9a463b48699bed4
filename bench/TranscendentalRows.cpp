#include "TranscendentalRows.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "model/Transcendental.h"

namespace bench {

std::vector<x87::Extended80> TranscendentalOperands(std::size_t count) {
  constexpr int kDomains[][2] = {{-20, 0}, {0, 10}, {10, 63}};
  std::mt19937_64 g(42);
  std::vector<x87::Extended80> x;
  for (std::size_t i = 0; i < count; ++i) {
    const auto [low, high] = kDomains[i % 3];
    const int exponent = low + static_cast<int>(g() % static_cast<std::uint64_t>(high - low));
    const std::uint16_t sign = (g() & 1) != 0 ? x87::Extended80::kSignBit : 0;
    x.push_back(x87::Extended80::FromBits(static_cast<std::uint16_t>(sign | (exponent + 16383)),
                                          g() | x87::Extended80::kIntegerBit));
  }
  return x;
}

void RunModel(Transcendental op, const x87::Extended80* x, std::size_t count,
              x87::ControlWord word) {
  namespace m = x87::model;
  for (std::size_t i = 0; i < count; ++i) {
    switch (op) {
      case Transcendental::Sine:
        benchmark::DoNotOptimize(m::Sine(x[i], word));
        break;
      case Transcendental::Cosine:
        benchmark::DoNotOptimize(m::Cosine(x[i], word));
        break;
      case Transcendental::SineCosine:
        benchmark::DoNotOptimize(m::SineCosine(x[i], word));
        break;
      case Transcendental::Tangent:
        benchmark::DoNotOptimize(m::Tangent(x[i], word));
        break;
    }
  }
}

}  // namespace bench
