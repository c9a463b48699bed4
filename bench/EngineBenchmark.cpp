// Each x87 operation over the same seeded operands, measured side by side in
// one process: the bare x87 instruction with the word loaded once (the limit
// on this machine), the same inside a function called through a
// pointer (the least any engine called per operation costs), the hardware
// engine alone and in a series (each operation's own flags, or accumulated),
// the model through the engine interface and through the C interface, and,
// in a build beside it, the reference soft-float library, checked against
// this x87 first. Every engine is called through its interface, straight
// from the operand arrays. Prints nanoseconds per operation and the ratios
// to the bare instruction, of the model to the hardware, of the C interface
// to the engine interface, and of both to the soft float. Run with
// --benchmark_repetitions=N to keep the fastest of N, and with
// --benchmark_enable_random_interleaving=true to interleave them.
//   engine-benchmark [benchmark flags]     time every way of every operation
//   engine-benchmark --count OP WAY N      run N operations on normal operands untimed,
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
#include "model/Transcendental.h"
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
    engine_ = x87::EngineNamed(way == Way::Model ? "model" : "hardware");
#if defined(X87_BENCH_SOFTFLOAT)
    if (way == Way::SoftFloat) CheckSoftFloat(op, normalOnly, cases, *engine_);
#endif
    if (way == Way::Series || way == Way::SeriesAccumulated)
      series_.emplace(*engine_, way == Way::Series ? x87::SeriesFlags::PerOperation
                                                   : x87::SeriesFlags::Accumulated);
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

// A transcendental instruction, bare or the model's, on its own operands:
// `count` of them, a batch at a time.
void RunTranscendental(const bench::TranscendentalRow& row, Way way, std::size_t count) {
  static const std::vector<x87::Extended80> operands = bench::TranscendentalOperands(kBatch);
  static const std::vector<std::uint64_t> raw(kBatch);
  const x87::ControlWord word(x87::ControlWord::kPowerOn);
  const bench::BareOperands bare{operands.data(), operands.data(), raw.data()};
  for (std::size_t done = 0; done < count; done += kBatch) {
    const std::size_t n = std::min(kBatch, count - done);
    if (const auto form = BareFormOf(way)) {
      bench::RunBare(row.bare, bare, n, word, *form);
    } else {
      bench::RunModel(row.op, operands.data(), n, word);
    }
  }
}
// The ways a transcendental row is run.
constexpr Way kTranscendentalWays[] = {Way::Bare, Way::BareCalled, Way::Model};

void BenchmarkTranscendental(benchmark::State& state, bench::TranscendentalRow row, Way way) {
  for (auto _ : state) RunTranscendental(row, way, kBatch);
}

std::string NameOf(std::string_view op, const char* operands, const char* way) {
  return std::string(op) + "/" + operands + "/" + way;
}

// fpatan, f2xm1, fyl2x and fyl2xp1, which the engine interface does not
// have: the bare instruction against the model's function, on seeded
// operands from each one's domain (those of the model's accuracy test).
namespace atanExpLog {

using x87::Extended80;

// A magnitude in [2^low, 2^high), its sign by `negative`.
Extended80 Random(std::mt19937_64& g, int low, int high, bool negative) {
  const int exponent = low + static_cast<int>(g() % static_cast<std::uint64_t>(high - low));
  return Extended80::FromBits(
      static_cast<std::uint16_t>((negative ? Extended80::kSignBit : 0) | (exponent + 16383)),
      g() | Extended80::kIntegerBit);
}

struct Instruction {
  const char* name;
  const char* domain;
  Bare bare;
  // a = ST(0), b = ST(1).
  std::pair<Extended80, Extended80> (*operands)(std::mt19937_64&);
  x87::ExtendedResult (*model)(Extended80 a, Extended80 b, x87::ControlWord word);
};

const Instruction kInstructions[] = {
    {"fpatan", "|x|,|y| in 2^+-20", Bare::Arctangent,
     [](std::mt19937_64& g) {
       return std::pair{Random(g, -20, 20, (g() & 1) != 0), Random(g, -20, 20, (g() & 1) != 0)};
     },
     [](Extended80 a, Extended80 b, x87::ControlWord w) {
       return x87::model::Arctangent(b, a, w);
     }},
    {"f2xm1", "|x| in [2^-20, 1)", Bare::TwoToXMinusOne,
     [](std::mt19937_64& g) {
       return std::pair{Random(g, -20, 0, (g() & 1) != 0), Extended80{}};
     },
     [](Extended80 a, Extended80, x87::ControlWord w) { return x87::model::TwoToXMinusOne(a, w); }},
    {"fyl2x", "x in 2^+-30", Bare::YLog2X,
     [](std::mt19937_64& g) {
       return std::pair{Random(g, -30, 30, false), Random(g, -10, 10, (g() & 1) != 0)};
     },
     [](Extended80 a, Extended80 b, x87::ControlWord w) { return x87::model::YLog2X(b, a, w); }},
    {"fyl2xp1", "|x| in [2^-30, 1/4)", Bare::YLog2XPlus1,
     [](std::mt19937_64& g) {
       return std::pair{Random(g, -30, -2, (g() & 1) != 0), Random(g, -10, 10, (g() & 1) != 0)};
     },
     [](Extended80 a, Extended80 b, x87::ControlWord w) {
       return x87::model::YLog2XPlus1(b, a, w);
     }},
};
constexpr const char* kWays[] = {"bare", "bare+call", "model"};

void Benchmark(benchmark::State& state, const Instruction& op, int way) {
  std::mt19937_64 g(42);
  std::vector<Extended80> a, b;
  for (std::size_t i = 0; i < kBatch; ++i) {
    const auto [first, second] = op.operands(g);
    a.push_back(first);
    b.push_back(second);
  }
  const std::vector<std::uint64_t> raw(kBatch);  // no memory operand, but read all the same
  const x87::ControlWord word(x87::ControlWord::kPowerOn);
  const bench::BareOperands operands{a.data(), b.data(), raw.data()};
  for (auto _ : state) {
    if (way < 2) {
      bench::RunBare(op.bare, operands, kBatch, word,
                     way == 0 ? BareForm::Alone : BareForm::Called);
    } else {
      for (std::size_t i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(op.model(a[i], b[i], word));
    }
  }
}

std::string NameOf(const Instruction& op, const char* way) {
  return std::string(op.name) + "/domain/" + way;
}

void Register() {
  for (const Instruction& op : kInstructions)
    for (int way = 0; way < 3; ++way)
      benchmark::RegisterBenchmark(NameOf(op, kWays[way]).c_str(), Benchmark, op, way);
}

// `time` gives a benchmark's ns per operation by name, or -1.
template <typename Time>
void PrintRatios(const Time& time) {
  bool header = false;
  for (const Instruction& op : kInstructions) {
    const double bare = time(NameOf(op, "bare")), model = time(NameOf(op, "model"));
    if (model < 0) continue;
    if (!header) {
      std::printf("\n%-9s %-22s %9s %9s %17s\n", "op", "operands", "bare", "bare+call",
                  "model (/bare)");
      header = true;
    }
    std::printf("%-9s %-22s %9.2f %9.2f %9.2f (%5.2f)\n", op.name, op.domain, bare,
                time(NameOf(op, "bare+call")), model, bare > 0 ? model / bare : 0.0);
  }
}

}  // namespace atanExpLog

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
    atanExpLog::PrintRatios([&](const std::string& name) {
      const auto found = perOp_.find(name);
      return found == perOp_.end() ? -1.0 : found->second;
    });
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
    for (const bench::TranscendentalRow& row : bench::kTranscendentals)
      rows.emplace_back(row.name, "normal");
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
    for (const bench::TranscendentalRow& row : bench::kTranscendentals) {
      if (argv[2] != std::string_view(row.name)) continue;
      const auto way = CountedWay(argv[3]);
      if (way && std::find(std::begin(kTranscendentalWays), std::end(kTranscendentalWays), *way) !=
                     std::end(kTranscendentalWays)) {
        RunTranscendental(row, *way, static_cast<std::size_t>(std::strtol(argv[4], nullptr, 10)));
        return 0;
      }
      std::cerr << "no way '" << argv[3] << "' for " << row.name << "\n";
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
  for (const bench::TranscendentalRow& row : bench::kTranscendentals)
    for (const Way way : kTranscendentalWays)
      for (const auto& [wayName, named] : kWays)
        if (named == way)
          benchmark::RegisterBenchmark(NameOf(row.name, "normal", wayName).c_str(),
                                       BenchmarkTranscendental, row, way);
  atanExpLog::Register();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
