// Each x87 operation on the hardware engine and on the model, over the same
// seeded operands, through the same interface: nanoseconds per operation and
// the model-to-hardware ratio.
//   engine-benchmark [benchmark flags]     time every operation on both engines
//   engine-benchmark --count OP ENGINE N   run N operations on normal operands untimed,
//                                          for callgrind
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "numeric/Engines.h"
#include "numeric/cases/Case.h"
#include "numeric/cases/OperandMix.h"

namespace {

using numeric::cases::Case;
using numeric::cases::Op;

using numeric::cases::kOperations;

bool Normal(numeric::Extended80 x) {
  const int field = x.BiasedExponent();
  return field != 0 && field != 0x7FFF && (x.significand & numeric::Extended80::kIntegerBit) != 0;
}

// The random mix with every special encoding, or its normal operands only:
// the hardware takes slow assists on denormals, NaNs and unsupported values.
const std::vector<Case>& Operands(Op op, bool normalOnly) {
  static std::map<std::pair<Op, bool>, std::vector<Case>> cache;
  auto& cases = cache[{op, normalOnly}];
  numeric::cases::OperandMix mix(42);
  while (cases.size() < 4096) {
    const Case c = mix.NextCase(op, numeric::PrecisionControl::Extended64,
                                numeric::RoundingControl::NearestEven);
    const bool normal = numeric::cases::FormOf(op).operands == 0 ||
                        (Normal(c.a) && (!numeric::cases::Binary(op) || Normal(c.b)));
    if (!normalOnly || normal) cases.push_back(c);
  }
  return cases;
}

// One operation, through the case runner's dispatch, its result kept from the optimiser.
void RunOne(const numeric::X87Engine& engine, const Case& c) {
  numeric::cases::Perform(c, engine, [](const auto& result) { benchmark::DoNotOptimize(result); });
}

const numeric::X87Engine& EngineNamed(const std::string& name) {
  const numeric::X87Engine* engine = numeric::EngineNamed(name);
  if (engine == nullptr) {
    std::cerr << "no engine '" << name << "'\n";
    std::exit(2);
  }
  return *engine;
}

void Benchmark(benchmark::State& state, Op op, bool normalOnly, const numeric::X87Engine* engine) {
  const std::vector<Case>& cases = Operands(op, normalOnly);
  std::size_t i = 0;
  for (auto _ : state) {
    RunOne(*engine, cases[i]);
    i = (i + 1) % cases.size();
  }
}

// Collects the times to print the ratios after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\n%-9s %-8s %12s %12s %8s\n", "op", "operands", "hardware ns", "model ns",
                "ratio");
    for (const char* operands : {"normal", "mixed"})
      for (const auto& [name, op] : kOperations) {
        const std::string prefix = std::string(name) + "/" + operands + "/";
        const auto hardware = times_.find(prefix + "hardware");
        const auto model = times_.find(prefix + "model");
        if (hardware == times_.end() || model == times_.end()) continue;
        std::printf("%-9s %-8s %12.2f %12.2f %8.2f\n", std::string(name).c_str(), operands,
                    hardware->second, model->second, model->second / hardware->second);
      }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--count") == 0) {
    for (const auto& [name, op] : kOperations) {
      if (argv[2] != name) continue;
      const numeric::X87Engine& engine = EngineNamed(argv[3]);
      const std::vector<Case>& cases = Operands(op, true);
      const long n = std::strtol(argv[4], nullptr, 10);
      for (long i = 0; i < n; ++i)
        RunOne(engine, cases[static_cast<std::size_t>(i) % cases.size()]);
      return 0;
    }
    std::cerr << "no operation '" << argv[2] << "'\n";
    return 2;
  }
  for (const bool normalOnly : {true, false})
    for (const auto& [name, op] : kOperations)
      for (const numeric::X87Engine* engine : numeric::AvailableEngines())
        benchmark::RegisterBenchmark((std::string(name) + (normalOnly ? "/normal/" : "/mixed/") +
                                      std::string(engine->Name()))
                                         .c_str(),
                                     Benchmark, op, normalOnly, engine);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
