// Each x87 operation over the same seeded operands, measured side by side in
// one process: the bare x87 instruction with the word loaded once (the limit
// on this machine), the same inside a function called through a
// pointer (the least any engine called per operation costs), the hardware
// engine alone and in a series (each operation's own flags, or accumulated),
// and the model. Prints nanoseconds
// per operation and the ratios to the bare instruction. Run with
// --benchmark_repetitions=N to keep the fastest of N, and with
// --benchmark_enable_random_interleaving=true to interleave them.
//   engine-benchmark [benchmark flags]     time every way of every operation
//   engine-benchmark --count OP WAY N      run N operations on normal operands untimed,
//                                          for callgrind; WAY "loop" runs the loop of
//                                          a directly called operation without the call
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BareInstructions.h"
#include "conformance/Case.h"
#include "conformance/OperandMix.h"
#include "x87/Engines.h"
#include "x87/X87Series.h"

namespace {

using conformance::Case;
using x87::kOperations;
using x87::Op;

// Operands enough that no branch predictor learns them.
constexpr std::size_t kBatch = 65536;

bool Normal(x87::Extended80 x) {
  const int field = x.BiasedExponent();
  return field != 0 && field != 0x7FFF && (x.significand & x87::Extended80::kIntegerBit) != 0;
}

// The random mix with every special encoding, or its normal operands only:
// the hardware takes slow assists on denormals, NaNs and unsupported values.
const std::vector<Case>& Operands(Op op, bool normalOnly) {
  static std::map<std::pair<Op, bool>, std::vector<Case>> cache;
  auto& cases = cache[{op, normalOnly}];
  conformance::OperandMix mix(42);
  while (cases.size() < kBatch) {
    const Case c =
        mix.NextCase(op, x87::PrecisionControl::Extended64, x87::RoundingControl::NearestEven);
    const bool normal =
        x87::FormOf(op).operands == 0 || (Normal(c.a) && (!x87::Binary(op) || Normal(c.b)));
    if (!normalOnly || normal) cases.push_back(c);
  }
  return cases;
}

// The ways an operation is run, by the names the table prints.
enum class Way { Bare, BareCalled, Lone, Series, SeriesAccumulated, Model, Loop };
constexpr std::pair<const char*, Way> kWays[] = {
    {"bare", Way::Bare},     {"bare+call", Way::BareCalled},         {"hardware", Way::Lone},
    {"series", Way::Series}, {"series-acc", Way::SeriesAccumulated}, {"model", Way::Model},
};

using bench::Bare;
// The operations the bare instruction is measured for.
std::optional<Bare> BareOf(Op op) {
  switch (op) {
    case Op::Add:
      return Bare::Add;
    case Op::Sub:
      return Bare::Subtract;
    case Op::Mul:
      return Bare::Multiply;
    case Op::Div:
      return Bare::Divide;
    case Op::Rint:
      return Bare::RoundToIntegral;
    case Op::Fist:
      return Bare::StoreInt64;
    default:
      return std::nullopt;
  }
}

using bench::BareForm;
std::optional<BareForm> BareFormOf(Way way) {
  switch (way) {
    case Way::Bare:
      return BareForm::Alone;
    case Way::BareCalled:
      return BareForm::Called;
    default:
      return std::nullopt;
  }
}

// The loop that calls an operation directly, without the call: the operands
// read and one kept. Only counted (for the instructions the loop itself
// takes), never timed.
constexpr std::pair<const char*, Way> kLoop{"loop", Way::Loop};

std::optional<Way> CountedWay(std::string_view name) {
  if (name == kLoop.first) return kLoop.second;
  for (const auto& [wayName, way] : kWays)
    if (name == wayName) return way;
  return std::nullopt;
}

// The benchmark is built where there is an x87; the bare instruction and
// the loop are measured for six operations.
bool Available(Op op, Way way) {
  return (!BareFormOf(way) && way != Way::Loop) || BareOf(op).has_value();
}

// One batch of the operation, the way given; each result kept from the optimiser.
class Batch {
 public:
  Batch(Op op, bool normalOnly, Way way) : cases_(Operands(op, normalOnly)), way_(way) {
    for (const Case& c : cases_) {
      a_.push_back(c.a);
      b_.push_back(c.b);
    }
    bare_ = BareOf(op);
    engine_ = x87::EngineNamed(way == Way::Model ? "model" : "hardware");
    if (way == Way::Series || way == Way::SeriesAccumulated)
      series_.emplace(*engine_, way == Way::Series ? x87::SeriesFlags::PerOperation
                                                   : x87::SeriesFlags::Accumulated);
  }

  void Run(std::size_t count) const {
    if (const auto form = BareFormOf(way_)) {
      for (std::size_t done = 0; done < count; done += kBatch)
        bench::RunBare(*bare_, a_.data(), b_.data(), std::min(kBatch, count - done),
                       cases_[0].Word(), *form);
      return;
    }
    if (way_ == Way::Loop) {
      Loop(count, [](x87::Extended80 a, x87::Extended80) { return a; });
      return;
    }
    if (bare_) {
      RunDirect(count);
      return;
    }
    for (std::size_t i = 0; i < count; ++i)
      conformance::Perform(cases_[i % kBatch], *engine_,
                           [](const auto& result) { benchmark::DoNotOptimize(result); });
  }

 private:
  // The operations measured against the bare instruction are called as it
  // runs: straight from the operand arrays under one word, with no case
  // dispatch in the loop.
  template <class Call>
  void Loop(std::size_t count, Call call) const {
    for (std::size_t i = 0; i < count; ++i)
      benchmark::DoNotOptimize(call(a_[i % kBatch], b_[i % kBatch]));
  }
  void RunDirect(std::size_t count) const {
    const x87::X87Engine& e = *engine_;
    const x87::ControlWord word = cases_[0].Word();
    using x87::Extended80;
    switch (*bare_) {
      case Bare::Add:
        return Loop(count, [&](Extended80 a, Extended80 b) { return e.Add(a, b, word); });
      case Bare::Subtract:
        return Loop(count, [&](Extended80 a, Extended80 b) { return e.Subtract(a, b, word); });
      case Bare::Multiply:
        return Loop(count, [&](Extended80 a, Extended80 b) { return e.Multiply(a, b, word); });
      case Bare::Divide:
        return Loop(count, [&](Extended80 a, Extended80 b) { return e.Divide(a, b, word); });
      case Bare::RoundToIntegral:
        return Loop(count, [&](Extended80 a, Extended80) { return e.RoundToIntegral(a, word); });
      case Bare::StoreInt64:
        return Loop(count, [&](Extended80 a, Extended80) { return e.StoreInt64(a, word); });
    }
  }

  const std::vector<Case>& cases_;
  Way way_;
  std::vector<x87::Extended80> a_, b_;
  std::optional<Bare> bare_;
  const x87::X87Engine* engine_ = nullptr;
  std::optional<x87::X87Series> series_;
};

void Benchmark(benchmark::State& state, Op op, bool normalOnly, Way way) {
  const Batch batch(op, normalOnly, way);
  for (auto _ : state) batch.Run(kBatch);
}

std::string NameOf(std::string_view op, const char* operands, const char* way) {
  return std::string(op) + "/" + operands + "/" + way;
}

// Collects the times to print the table of ratios after the usual one.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // With --benchmark_repetitions, the fastest repetition: the machine's
  // noise only ever adds time.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const double perOp = run.GetAdjustedRealTime() / kBatch;
      const auto [entry, added] = perOp_.emplace(run.run_name.str(), perOp);
      if (!added && perOp < entry->second) entry->second = perOp;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    if (perOp_.empty()) return;  // listing the benchmarks, or none matched
    std::printf("\nns per operation, and in brackets the ratio to the bare instruction\n");
    std::printf("%-9s %-7s", "op", "operands");
    for (const auto& [way, value] : kWays) std::printf(" %17s", way);
    std::printf(" %8s\n", "model/hw");
    for (const char* operands : {"normal", "mixed"})
      for (const auto& [name, op] : kOperations) {
        const auto time = [&](const char* way) {
          const auto found = perOp_.find(NameOf(name, operands, way));
          return found == perOp_.end() ? -1.0 : found->second;
        };
        if (time("model") < 0) continue;
        const double bare = time("bare");
        std::printf("%-9s %-7s", std::string(name).c_str(), operands);
        for (const auto& [way, value] : kWays) {
          const double t = time(way);
          if (t < 0) {
            std::printf(" %17s", "-");
          } else if (bare > 0) {
            std::printf(" %9.2f (%5.2f)", t, t / bare);
          } else {
            std::printf(" %17.2f", t);
          }
        }
        const double hardware = time("hardware");
        if (hardware > 0) std::printf(" %8.2f", time("model") / hardware);
        std::printf("\n");
      }
  }

 private:
  std::map<std::string, double> perOp_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--count") == 0) {
    for (const auto& [name, op] : kOperations) {
      if (argv[2] != name) continue;
      const auto way = CountedWay(argv[3]);
      if (way && Available(op, *way)) {
        Batch(op, true, *way).Run(static_cast<std::size_t>(std::strtol(argv[4], nullptr, 10)));
        return 0;
      }
      std::cerr << "no way '" << argv[3] << "' for " << name << "\n";
      return 2;
    }
    std::cerr << "no operation '" << argv[2] << "'\n";
    return 2;
  }
  for (const bool normalOnly : {true, false})
    for (const auto& [name, op] : kOperations)
      for (const auto& [wayName, way] : kWays)
        if (Available(op, way))
          benchmark::RegisterBenchmark(
              NameOf(name, normalOnly ? "normal" : "mixed", wayName).c_str(), Benchmark, op,
              normalOnly, way);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
