// The whole unit on a stream of 16 instructions of compiled x87 code (a
// product, a square root, a compare to EFLAGS and one to the status word,
// the stores), as an emulator runs it: from each opcode (x87_execute), or
// decoded once before the loop and run from the decoded forms (x87_run).
// The figure is ns per instruction.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "x87/x87.h"

namespace {

struct Step {
  std::uint16_t opcode;
  int slot;  // the memory operand's, -1 for none
};

// The stack is as deep after the 16 as before: each round starts afresh.
constexpr std::array<Step, 16> kStream = {{
    {0x506, 0},   // fld m64
    {0x40E, 1},   // fmul m64
    {0x406, 2},   // fadd m64
    {0x1C0, -1},  // fld st(0)
    {0x0C9, -1},  // fmul st, st(1)
    {0x1FA, -1},  // fsqrt
    {0x1C9, -1},  // fxch
    {0x51E, 3},   // fstp m64
    {0x306, 4},   // fild m32
    {0x6C1, -1},  // faddp
    {0x106, 5},   // fld m32
    {0x7E9, -1},  // fucomip
    {0x416, 1},   // fcom m64
    {0x7E0, 6},   // fnstsw ax
    {0x436, 1},   // fdiv m64
    {0x31E, 7},   // fistp m32
}};

struct Operands {
  std::uint8_t slots[8][16] = {};
  Operands() {
    const double x = 1.25, factor = 1.5, addend = 2.0;
    const std::int32_t three = 3;
    const float half = 2.5F;
    std::memcpy(slots[0], &x, sizeof x);
    std::memcpy(slots[1], &factor, sizeof factor);
    std::memcpy(slots[2], &addend, sizeof addend);
    std::memcpy(slots[4], &three, sizeof three);
    std::memcpy(slots[5], &half, sizeof half);
  }
  void* At(int slot) { return slot < 0 ? nullptr : slots[slot]; }
};

// Two rounds each way before any timing: every instruction runs (none
// refused, no exception left pending), and both ways end in one state.
bool RunsAlike() {
  Operands executed, ran;
  x87_state byExecute, byRun;
  x87_init(&byExecute);
  x87_init(&byRun);
  std::uint32_t eflags = 0;
  for (int round = 0; round < 2; ++round)
    for (const Step& step : kStream) {
      x87_decoded d;
      if (x87_execute(&byExecute, step.opcode, executed.At(step.slot), &eflags) != X87_OK ||
          x87_decode(step.opcode, X87_MODE_PROTECTED_32, &d) != X87_OK ||
          x87_run(&byRun, &d, ran.At(step.slot), &eflags, nullptr) != X87_OK)
        return false;
    }
  return byExecute.status == byRun.status && byExecute.tag == byRun.tag &&
         std::memcmp(executed.slots, ran.slots, sizeof ran.slots) == 0 &&
         (byRun.status & 0x80) == 0;
}

void Execute(benchmark::State& state) {
  if (!RunsAlike()) state.SkipWithError("the stream does not run alike both ways");
  Operands memory;
  x87_state s;
  x87_init(&s);
  std::uint32_t eflags = 0;
  for (auto _ : state)
    for (const Step& step : kStream)
      benchmark::DoNotOptimize(x87_execute(&s, step.opcode, memory.At(step.slot), &eflags));
  benchmark::DoNotOptimize(s);
  state.counters["ns/insn"] = benchmark::Counter(
      kStream.size(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void DecodedRun(benchmark::State& state) {
  if (!RunsAlike()) state.SkipWithError("the stream does not run alike both ways");
  Operands memory;
  std::array<x87_decoded, kStream.size()> decoded{};
  std::array<void*, kStream.size()> operands{};
  for (std::size_t i = 0; i < kStream.size(); ++i) {
    if (x87_decode(kStream[i].opcode, X87_MODE_PROTECTED_32, &decoded[i]) != X87_OK)
      state.SkipWithError("an opcode of the stream did not decode");
    operands[i] = memory.At(kStream[i].slot);
  }
  x87_state s;
  x87_init(&s);
  std::uint32_t eflags = 0;
  for (auto _ : state)
    for (std::size_t i = 0; i < kStream.size(); ++i)
      benchmark::DoNotOptimize(x87_run(&s, &decoded[i], operands[i], &eflags, nullptr));
  benchmark::DoNotOptimize(s);
  state.counters["ns/insn"] = benchmark::Counter(
      kStream.size(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(Execute);
BENCHMARK(DecodedRun);

}  // namespace

BENCHMARK_MAIN();
