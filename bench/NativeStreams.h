#pragma once

// The streams of x87 code the unit-stream benchmark runs, as this machine's
// own x87 runs them: compiled code's kind of mix (loads, arithmetic, a
// square root, an exchange, stores, compares into EFLAGS and into the
// status word), the same with the stack full so that its pushes overflow,
// register moves alone, and the fsave round trip. Each run is one asm
// statement from frstor of a starting image to fnsave of the end, so that
// the compiler never sees the x87 stack in between (on i686 it would use
// it), and the loop is the only other code in it. Plain C++ with no library
// but the C one, so that it builds for i686 too and runs under qemu-user.
#include <cstddef>
#include <cstdint>
#include <ctime>

namespace bench {

// The memory the streams read and write, at fixed offsets (the asm names
// them). The unit reads and writes the same bytes.
struct StreamData {
  double a, b, c, g, h;  // 0, 8, 16, 24, 32: read
  double stored;         // 40: fstp m64
  float f;               // 48: fld m32
  std::int32_t n;        // 52: fild m32
  std::int32_t integer;  // 56: fistp m32
  std::uint16_t ax;      // 60: fnstsw ax, stored from AX
  std::uint16_t pad;
  double values[8];  // 64: what the starting states load
};
static_assert(offsetof(StreamData, stored) == 40 && offsetof(StreamData, ax) == 60 &&
              offsetof(StreamData, values) == 64);

inline StreamData Inputs() {
  StreamData d{};
  d.a = 1.1;
  d.b = 2.3;
  d.c = 0.7;
  d.g = 3.25;
  d.h = 7.1;
  d.f = 0.1f;
  d.n = 3;
  for (int i = 0; i < 8; ++i) d.values[i] = 1.5 + 0.3 * i;
  return d;
}

enum class Stream { Compiled, Overflowing, Moves, FsaveRoundTrip };
inline constexpr Stream kStreams[] = {Stream::Compiled, Stream::Overflowing, Stream::Moves,
                                      Stream::FsaveRoundTrip};
inline const char* NameOf(Stream s) {
  switch (s) {
    case Stream::Compiled:
      return "stream";
    case Stream::Overflowing:
      return "overflowing";
    case Stream::Moves:
      return "moves";
    case Stream::FsaveRoundTrip:
      break;
  }
  return "fsave";
}
// Instructions a pass (the round trip counts as one).
inline int LengthOf(Stream s) {
  switch (s) {
    case Stream::Compiled:
      return 16;
    case Stream::Overflowing:
      return 18;
    case Stream::Moves:
      return 6;
    case Stream::FsaveRoundTrip:
      break;
  }
  return 1;
}
// Values loaded (fld m64 of `values`, in order) after fninit to start.
inline int StartingLoads(Stream s) {
  return s == Stream::Overflowing ? 8 : s == Stream::Compiled ? 0 : 4;
}

// The compiled stream's 16 instructions, %[p] the StreamData.
#define BENCH_COMPILED_STREAM                                                            \
  "fldl 0(%[p])\n\t fmull 8(%[p])\n\t faddl 16(%[p])\n\t fld %%st(0)\n\t"                \
  "fmul %%st(1), %%st\n\t fsqrt\n\t fxch %%st(1)\n\t fstpl 40(%[p])\n\t"                 \
  "fildl 52(%[p])\n\t faddp %%st, %%st(1)\n\t flds 48(%[p])\n\t"                         \
  "fucomip %%st(1), %%st\n\t fcoml 24(%[p])\n\t fnstsw %%ax\n\t movw %%ax, 60(%[p])\n\t" \
  "fdivl 32(%[p])\n\t fistpl 56(%[p])\n\t"
#define BENCH_MOVES_STREAM                                                             \
  "fxch %%st(1)\n\t fld %%st(2)\n\t fstp %%st(3)\n\t fxch %%st(3)\n\t fld %%st(1)\n\t" \
  "fstp %%st(2)\n\t"
#define BENCH_RUN(body)                                                    \
  asm volatile(                                                            \
      "frstor (%[start])\n\t"                                              \
      "1:\n\t" body                                                        \
      "dec %[n]\n\t jnz 1b\n\t"                                            \
      "fnsave (%[end])"                                                    \
      : [n] "+r"(passes)                                                   \
      : [p] "r"(d), [start] "r"(start), [end] "r"(end), [image] "r"(image) \
      : "ax", "cc", "memory")

// The state fninit and StartingLoads(s) leave, as fnsave writes it.
inline void NativeStart(Stream s, const StreamData* d, std::uint8_t start[108]) {
  asm volatile("fninit" ::: "memory");
  for (int i = 0; i < StartingLoads(s); ++i) asm volatile("fldl %0" ::"m"(d->values[i]));
  asm volatile("fnsave %0" : "=m"(*reinterpret_cast<std::uint8_t(*)[108]>(start))::"memory");
}

// `passes` passes of `s` from `start`; the state after in `end`.
inline void NativeRun(Stream s, StreamData* d, long passes, const std::uint8_t start[108],
                      std::uint8_t end[108]) {
  alignas(16) std::uint8_t image[108];
  switch (s) {
    case Stream::Compiled:
      BENCH_RUN(BENCH_COMPILED_STREAM);
      break;
    case Stream::Overflowing:
      // Two pushes refill the two registers a pass frees, so that each
      // pass starts with the stack full.
      BENCH_RUN("fld %%st(0)\n\t fld %%st(0)\n\t" BENCH_COMPILED_STREAM);
      break;
    case Stream::Moves:
      BENCH_RUN(BENCH_MOVES_STREAM);
      break;
    case Stream::FsaveRoundTrip:
      BENCH_RUN("fnsave (%[image])\n\t frstor (%[image])\n\t");
      break;
  }
}

inline std::int64_t Nanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Picoseconds an instruction, the fastest of `repetitions` runs of
// `run(passes)` with passes doubled until a run takes 20 ms.
template <class Run>
std::int64_t PicosecondsEach(Stream s, int repetitions, Run run) {
  long passes = 64;
  std::int64_t took = 0;
  for (;;) {
    const std::int64_t begin = Nanoseconds();
    run(passes);
    took = Nanoseconds() - begin;
    if (took >= 20000000) break;
    passes *= 2;
  }
  for (int i = 1; i < repetitions; ++i) {
    const std::int64_t begin = Nanoseconds();
    run(passes);
    const std::int64_t again = Nanoseconds() - begin;
    if (again < took) took = again;
  }
  return took * 1000 / (passes * LengthOf(s));
}

}  // namespace bench
