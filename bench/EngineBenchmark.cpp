// Each x87 operation over the same seeded operands, measured side by side in
// one process: the bare x87 instruction with the word loaded once (the limit
// on this machine), the same inside a function called through a
// pointer (the least any engine called per operation costs), the hardware
// engine alone and in a series (each operation's own flags, or accumulated),
// the model through the engine interface and through the C interface, and,
// in a build beside it, the reference soft-float library, checked against
// this x87 first. Every engine is called through its interface, straight
// from the operand arrays. The eight transcendentals have one set of rows,
// on their domains' operands (TranscendentalRows.h): bare, bare+call, the
// hardware engine and the model's, which computes them as the unit and the
// C API do. Prints nanoseconds per operation and the ratios to the bare
// instruction, of the model to the hardware, of the C interface to the
// engine interface, and of both to the soft float. Run with
// --benchmark_repetitions=N to keep the fastest of N, and with
// --benchmark_enable_random_interleaving=true to interleave them.
//   engine-benchmark [benchmark flags]     time every way of every operation
//   engine-benchmark --count OP WAY N      run N operations on normal (a transcendental's
//                                          domain) operands untimed,
//                                          for callgrind; WAY "loop" runs the loop of
//                                          a directly called operation without the call
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BareInstructions.h"
#include "TranscendentalRows.h"
#if defined(X87_BENCH_SOFTFLOAT)
#include "SoftFloatCalls.h"
#endif
#include "conformance/Case.h"
#include "conformance/OperandMix.h"
#include "x87/Engines.h"
#include "x87/X87Series.h"
#include "x87/x87.h"

namespace {

using conformance::Case;
using conformance::kOperations;
using conformance::Op;

// Operands enough that no branch predictor learns them.
constexpr std::size_t kBatch = 65536;

bool Normal(x87::Extended80 x) {
  const int field = x.BiasedExponent();
  return field != 0 && field != 0x7FFF && (x.significand & x87::Extended80::kIntegerBit) != 0;
}

// A load's memory operand: a normal float or double, or any integer.
bool NormalSource(Op op, std::uint64_t raw) {
  switch (op) {
    case Op::FromF32: {
      const auto field = static_cast<unsigned>(raw >> 23) & 0xFFU;
      return field != 0 && field != 0xFF;
    }
    case Op::FromF64: {
      const auto field = static_cast<unsigned>(raw >> 52) & 0x7FFU;
      return field != 0 && field != 0x7FF;
    }
    default:
      return true;
  }
}

// A value's binade: its exponent field (1 for a denormal's), less the
// zeros that lead its significand.
int Binade(x87::Extended80 x) {
  if (x.significand == 0) return x.BiasedExponent();
  return std::max(x.BiasedExponent(), 1) - std::countl_zero(x.significand);
}

// A remainder the instruction completes in one step, as the soft float's
// whole reduction does: the binades less than 64 apart.
bool CompleteReduction(const Case& c) { return std::abs(Binade(c.a) - Binade(c.b)) < 64; }

// The random mix with every special encoding, or its normal operands only:
// the hardware takes slow assists on denormals, NaNs and unsupported values.
const std::vector<Case>& Operands(Op op, bool normalOnly) {
  static std::map<std::pair<Op, bool>, std::vector<Case>> cache;
  auto& cases = cache[{op, normalOnly}];
  conformance::OperandMix mix(42);
  while (cases.size() < kBatch) {
    const Case c =
        mix.NextCase(op, x87::PrecisionControl::Extended64, x87::RoundingControl::NearestEven);
    const bool normal = conformance::FormOf(op).operands == 0
                            ? NormalSource(op, c.raw)
                            : Normal(c.a) && (!conformance::Binary(op) || Normal(c.b));
    const bool remainder = op == Op::Prem || op == Op::Prem1;
    if ((!normalOnly || normal) && (!remainder || CompleteReduction(c))) cases.push_back(c);
  }
  return cases;
}

#if defined(X87_BENCH_SOFTFLOAT)
// The encodings the soft float reads as the x87 does: the integer bit set
// exactly where the exponent is not 0. Unnormals, pseudo-infinities and
// pseudo-NaNs (which the x87 rejects) and pseudo-denormals (which it reads
// with exponent 1) the two compute differently by design.
bool SoftFloatEncoding(x87::Extended80 x) {
  return (x.BiasedExponent() == 0) == ((x.significand & x87::Extended80::kIntegerBit) == 0);
}

// Before the soft float is timed, its result for every operand it has the
// encodings of is checked against this x87's: a library built for other
// rules (or against other headers) gives others quietly. Once for each
// operation and operand set; a disagreement ends the run, naming the case.
void CheckSoftFloat(Op op, bool normalOnly, const std::vector<Case>& cases,
                    const x87::X87Engine& x87) {
  static std::map<std::pair<Op, bool>, bool> checked;
  if (checked[{op, normalOnly}]) return;
  std::size_t outside = 0;
  for (const Case& c : cases) {
    if (!SoftFloatEncoding(c.a) || (conformance::Binary(op) && !SoftFloatEncoding(c.b))) {
      ++outside;
      continue;
    }
    if (bench::SoftFloatAgrees(c, conformance::RunForBits(c, x87))) continue;
    std::fprintf(stderr,
                 "the soft float disagrees with this x87 on '%s': is it built with "
                 "SPECIALIZE_TYPE=8086, and its platform.h beside softfloat.h?\n",
                 conformance::FormatOperands(c).c_str());
    std::exit(1);
  }
  if (outside > 0)
    std::fprintf(stderr,
                 "%s/%s/softfloat: %zu of %zu operands in encodings it reads otherwise, "
                 "timed but not compared\n",
                 std::string(conformance::OperationName(op)).c_str(),
                 normalOnly ? "normal" : "mixed", outside, cases.size());
  checked[{op, normalOnly}] = true;
}
#endif

// The ways an operation is run, by the names the table prints.
enum class Way { Bare, BareCalled, Lone, Series, SeriesAccumulated, Model, CApi, SoftFloat, Loop };
constexpr std::pair<const char*, Way> kWays[] = {
    {"bare", Way::Bare},           {"bare+call", Way::BareCalled},         {"hardware", Way::Lone},
    {"series", Way::Series},       {"series-acc", Way::SeriesAccumulated}, {"model", Way::Model},
    {"capi", Way::CApi},
#if defined(X87_BENCH_SOFTFLOAT)
    {"softfloat", Way::SoftFloat},
#endif
};

using bench::Bare;
// The operations the bare instruction is measured for: those the compiler
// writes as one instruction.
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
    case Op::Fist32:
      return Bare::StoreInt32;
    case Op::Fisttp64:
      return Bare::StoreTruncatedInt64;
    case Op::Sqrt:
      return Bare::SquareRoot;
    case Op::ToF32:
      return Bare::StoreFloat;
    case Op::ToF64:
      return Bare::StoreDouble;
    case Op::FromF32:
      return Bare::LoadFloat;
    case Op::FromF64:
      return Bare::LoadDouble;
    case Op::FromI32:
      return Bare::LoadInt32;
    case Op::FromI64:
      return Bare::LoadInt64;
    case Op::Cmp:
      return Bare::Compare;
    case Op::Prem1:
      return Bare::IeeePartialRemainder;
    default:
      if (const auto row = bench::TranscendentalRowOf(op)) return row->bare;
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

// One operation called through the engine interface, its operands given:
// its extended values, or its memory operand as the load reads it.
#define X87_BENCH_OPERANDS_Two a, b
#define X87_BENCH_OPERANDS_One a
#define X87_BENCH_OPERANDS_YX b, a  // y = ST(1), x = ST(0), as a case holds them
#define X87_BENCH_OPERANDS_I16 static_cast<std::int16_t>(raw)
#define X87_BENCH_OPERANDS_I32 static_cast<std::int32_t>(raw)
#define X87_BENCH_OPERANDS_I64 static_cast<std::int64_t>(raw)
#define X87_BENCH_OPERANDS_F32 static_cast<std::uint32_t>(raw)
#define X87_BENCH_OPERANDS_F64 raw
template <Op op>
[[gnu::always_inline]] inline auto Call(const x87::X87Engine& e, x87::Extended80 a,
                                        x87::Extended80 b, std::uint64_t raw, x87::ControlWord w) {
#define X87_BENCH_CALL(Method, Case, name, c, Operands, Result, hardware) \
  if constexpr (op == Op::Case) return e.Method(X87_BENCH_OPERANDS_##Operands, w);
  X87_VALUE_OPERATIONS(X87_BENCH_CALL)
#undef X87_BENCH_CALL
}

// The same through the C interface, as a user of the library calls it.
#define X87_BENCH_C_OPERANDS_Two a, b
#define X87_BENCH_C_OPERANDS_One a
#define X87_BENCH_C_OPERANDS_YX b, a
#define X87_BENCH_C_OPERANDS_I16 X87_BENCH_OPERANDS_I16
#define X87_BENCH_C_OPERANDS_I32 X87_BENCH_OPERANDS_I32
#define X87_BENCH_C_OPERANDS_I64 X87_BENCH_OPERANDS_I64
#define X87_BENCH_C_OPERANDS_F32 X87_BENCH_OPERANDS_F32
#define X87_BENCH_C_OPERANDS_F64 X87_BENCH_OPERANDS_F64
#define X87_BENCH_C_AFTER_Extended , cw
#define X87_BENCH_C_AFTER_Int64 , cw
#define X87_BENCH_C_AFTER_Store16 , cw
#define X87_BENCH_C_AFTER_Store32 , cw
#define X87_BENCH_C_AFTER_Store64 , cw
#define X87_BENCH_C_AFTER_Comparison , cw
#define X87_BENCH_C_AFTER_Remainder , cw
#define X87_BENCH_C_AFTER_Extract , cw, &significand
#define X87_BENCH_C_AFTER_Class
#define X87_BENCH_C_AFTER_Reduced , cw
#define X87_BENCH_C_AFTER_ReducedPushed , cw
#define X87_BENCH_C_AFTER_ReducedPair , cw, &significand
// Its operands as a C user holds them, padding and all, built once.
x87_f80 F80(x87::Extended80 x) {
  x87_f80 f{};
  f.significand = x.significand;
  f.sign_exponent = x.signExponent;
  return f;
}
template <Op op>
[[gnu::always_inline]] inline auto CCall(x87_f80 a, [[maybe_unused]] x87_f80 b,
                                         [[maybe_unused]] std::uint64_t raw,
                                         [[maybe_unused]] std::uint16_t cw,
                                         [[maybe_unused]] x87_f80& significand) {
#define X87_BENCH_C_CALL(Method, Case, name, c, Operands, Result, hardware) \
  if constexpr (op == Op::Case)                                             \
    return x87_##c(X87_BENCH_C_OPERANDS_##Operands X87_BENCH_C_AFTER_##Result);
  X87_VALUE_OPERATIONS(X87_BENCH_C_CALL)
#undef X87_BENCH_C_CALL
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
// the loop are measured where there is one instruction, the soft float where
// it has the operation.
bool Available(Op op, Way way) {
  if (way == Way::SoftFloat) {
#if defined(X87_BENCH_SOFTFLOAT)
    return bench::SoftFloatHas(op);
#else
    return false;
#endif
  }
  return (!BareFormOf(way) && way != Way::Loop) || BareOf(op).has_value();
}

// One batch of the operation, the way given; each result kept from the optimiser.
class Batch {
 public:
  Batch(Op op, bool normalOnly, Way way) : op_(op), way_(way) {
    const std::vector<Case>& cases = Operands(op, normalOnly);
    for (const Case& c : cases) {
      a_.push_back(c.a);
      b_.push_back(c.b);
      cA_.push_back(F80(c.a));
      cB_.push_back(F80(c.b));
      raw_.push_back(c.raw);
    }
    word_ = cases[0].Word();
    Engage();
#if defined(X87_BENCH_SOFTFLOAT)
    if (way == Way::SoftFloat) CheckSoftFloat(op, normalOnly, cases, *engine_);
#endif
  }
  // A transcendental instruction on its domains' operands, under the
  // power-on word.
  Batch(const bench::TranscendentalRow& row, Way way) : op_(row.op), way_(way) {
    bench::TranscendentalOperands operands = bench::OperandsOf(row, kBatch);
    a_ = std::move(operands.a);
    b_ = std::move(operands.b);
    for (std::size_t i = 0; i < a_.size(); ++i) {
      cA_.push_back(F80(a_[i]));
      cB_.push_back(F80(b_[i]));
    }
    raw_.assign(kBatch, 0);  // no memory operand, but read all the same
    Engage();
  }

  void Run(std::size_t count) const {
    for (std::size_t done = 0; done < count; done += kBatch)
      RunBatch(std::min(kBatch, count - done));
  }

 private:
  void RunBatch(std::size_t count) const {
    const bench::BareOperands operands{a_.data(), b_.data(), raw_.data()};
    if (const auto form = BareFormOf(way_))
      return bench::RunBare(*BareOf(op_), operands, count, word_, *form);
#if defined(X87_BENCH_SOFTFLOAT)
    if (way_ == Way::SoftFloat) return bench::RunSoftFloat(op_, operands, count);
#endif
    if (way_ == Way::Loop) {
      for (std::size_t i = 0; i < count; ++i) benchmark::DoNotOptimize(a_[i]);
      return;
    }
    Dispatch(count, std::make_index_sequence<kOperations.size()>{});
  }
  template <std::size_t... entries>
  void Dispatch(std::size_t count, std::index_sequence<entries...>) const {
    ((op_ == kOperations[entries].second ? Direct<kOperations[entries].second>(count) : void()),
     ...);
  }
  // Straight from the operand arrays under one word, with no case dispatch
  // in the loop, as the bare instruction runs.
  template <Op op>
  void Direct(std::size_t count) const {
    if (way_ == Way::CApi) {
      const auto cw = static_cast<std::uint16_t>(word_.Bits());
      x87_f80 significand;
      for (std::size_t i = 0; i < count; ++i)
        benchmark::DoNotOptimize(CCall<op>(cA_[i], cB_[i], raw_[i], cw, significand));
      benchmark::DoNotOptimize(significand);
      return;
    }
    const x87::X87Engine& e = *engine_;
    for (std::size_t i = 0; i < count; ++i)
      benchmark::DoNotOptimize(Call<op>(e, a_[i], b_[i], raw_[i], word_));
  }

  void Engage() {
    engine_ = x87::EngineNamed(way_ == Way::Model ? "model" : "hardware");
    if (way_ == Way::Series || way_ == Way::SeriesAccumulated)
      series_.emplace(*engine_, way_ == Way::Series ? x87::SeriesFlags::PerOperation
                                                    : x87::SeriesFlags::Accumulated);
  }

  Op op_;
  Way way_;
  std::vector<x87::Extended80> a_, b_;
  std::vector<x87_f80> cA_, cB_;
  std::vector<std::uint64_t> raw_;
  x87::ControlWord word_{x87::ControlWord::kPowerOn};
  const x87::X87Engine* engine_ = nullptr;
  std::optional<x87::X87Series> series_;
};

void Benchmark(benchmark::State& state, Op op, bool normalOnly, Way way) {
  const Batch batch(op, normalOnly, way);
  for (auto _ : state) batch.Run(kBatch);
}

// The transcendentals on their domains: the bare instruction, the same
// called, and the engines alone.
constexpr Way kTranscendentalWays[] = {Way::Bare, Way::BareCalled, Way::Lone, Way::Model};

void BenchmarkTranscendental(benchmark::State& state, bench::TranscendentalRow row, Way way) {
  const Batch batch(row, way);
  for (auto _ : state) batch.Run(kBatch);
}

const char* WayName(Way way) {
  for (const auto& [name, named] : kWays)
    if (named == way) return name;
  return kLoop.first;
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
    const bool operations = std::any_of(perOp_.begin(), perOp_.end(), [](const auto& entry) {
      return entry.first.find("/domain/") == std::string::npos;
    });
    if (operations) PrintOperations();
    PrintTranscendentals();
  }

 private:
  void PrintOperations() const {
    std::printf("%-9s %-7s", "op", "operands");
    for (const auto& [way, value] : kWays) std::printf(" %17s", way);
    std::printf(" %8s %8s", "model/hw", "capi/mod");
#if defined(X87_BENCH_SOFTFLOAT)
    std::printf(" %8s %8s", "model/sf", "capi/sf");
#endif
    std::printf("\n");
    std::vector<std::pair<std::string_view, const char*>> rows;
    for (const char* operands : {"normal", "mixed"})
      for (const auto& [name, op] : kOperations) rows.emplace_back(name, operands);
    for (const auto& [name, operands] : rows) {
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
      const double model = time("model"), capi = time("capi");
      const auto ratio = [](double t, double anchor) {
        if (t > 0 && anchor > 0) {
          std::printf(" %8.2f", t / anchor);
        } else {
          std::printf(" %8s", "-");
        }
      };
      ratio(model, time("hardware"));
      ratio(capi, model);
#if defined(X87_BENCH_SOFTFLOAT)
      const double soft = time("softfloat");
      ratio(model, soft);
      ratio(capi, soft);
#endif
      std::printf("\n");
    }
  }

  double Time(std::string_view op, const char* operands, Way way) const {
    const auto found = perOp_.find(NameOf(op, operands, WayName(way)));
    return found == perOp_.end() ? -1.0 : found->second;
  }

  void PrintTranscendentals() const {
    bool header = false;
    for (const bench::TranscendentalRow& row : bench::kTranscendentals) {
      const std::string_view name = conformance::OperationName(row.op);
      const double bare = Time(name, "domain", Way::Bare);
      const double model = Time(name, "domain", Way::Model);
      if (model < 0) continue;
      if (!header) {
        std::printf("\n%-9s %-22s", "op", "operands");
        for (const Way way : kTranscendentalWays) std::printf(" %9s", WayName(way));
        std::printf(" %10s\n", "model/bare");
        header = true;
      }
      std::printf("%-9s %-22s", std::string(name).c_str(), row.domain);
      for (const Way way : kTranscendentalWays) {
        const double t = Time(name, "domain", way);
        if (t < 0) {
          std::printf(" %9s", "-");
        } else {
          std::printf(" %9.2f", t);
        }
      }
      if (bare > 0) {
        std::printf(" %10.2f\n", model / bare);
      } else {
        std::printf(" %10s\n", "-");
      }
    }
  }

  std::map<std::string, double> perOp_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--count") == 0) {
    for (const auto& [name, op] : kOperations) {
      if (argv[2] != name) continue;
      const auto way = CountedWay(argv[3]);
      const auto count = static_cast<std::size_t>(std::strtol(argv[4], nullptr, 10));
      if (way && Available(op, *way)) {
        if (const auto row = bench::TranscendentalRowOf(op)) {
          Batch(*row, *way).Run(count);
        } else {
          Batch(op, true, *way).Run(count);
        }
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
        if (Available(op, way) && !conformance::Transcendental(op))
          benchmark::RegisterBenchmark(
              NameOf(name, normalOnly ? "normal" : "mixed", wayName).c_str(), Benchmark, op,
              normalOnly, way);
  for (const bench::TranscendentalRow& row : bench::kTranscendentals)
    for (const Way way : kTranscendentalWays)
      benchmark::RegisterBenchmark(
          NameOf(conformance::OperationName(row.op), "domain", WayName(way)).c_str(),
          BenchmarkTranscendental, row, way);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
