// The hardware engine. Every x87 instruction the library runs on the host is
// in this folder: the engine here, the value calls of x87_hardware.h in
// Values.cpp, the whole unit in Unit.cpp.
//
// Each operation is its bare instructions between Enter and Leave. Alone,
// those bracket it: save the standing control word, clear the flags, load
// the requested word with all exceptions masked; after it, store the status
// word, clear the flags and load the saved word back. In a series the
// bracket is the series' own: the word is loaded only when it changes; where
// each operation reports its own flags, the status word is stored after each
// and the flags cleared when any were raised; where they accumulate, the
// status word is stored only when the series is asked for them. With the
// flags cleared before the saved word returns, an exception that the
// standing word unmasks is never left pending, so it can never trap.
#include "x87/HardwareX87Engine.h"

#include "host/Image.h"

namespace x87 {
namespace {

using host::C0;
using host::C1;
using host::C2;
using host::C3;
using host::FromImage;
using host::Image;
using host::ToImage;

std::uint16_t Masked(ControlWord word) { return word.Bits() | X87Flags::kAll; }
X87Flags FlagsOf(std::uint16_t status) { return X87Flags::FromBits(status); }

// st(0) = a, st(1) = b; OP leaves its result in st(0); b is popped after.
// Where flags are reported the status word is read straight after OP, as
// the store that takes its result sets C1 again; where they accumulate it
// is not read at all.
#define X87_BINARY(OP)                                                              \
  Image ia = ToImage(a), ib = ToImage(b), out{};                                    \
  Enter(word);                                                                      \
  if (series_.accumulates) [[likely]] {                                             \
    asm volatile("fldt %[b]\n\tfldt %[a]\n\t" OP "\n\tfstpt %[out]\n\tfstp %%st(0)" \
                 : [out] "=m"(out)                                                  \
                 : [a] "m"(ia), [b] "m"(ib)                                         \
                 : "st", "st(1)");                                                  \
    return {FromImage(out), {}};                                                    \
  }                                                                                 \
  std::uint16_t status = 0;                                                         \
  asm volatile("fldt %[b]\n\tfldt %[a]\n\t" OP                                      \
               "\n\tfnstsw %[status]\n\tfstpt %[out]\n\tfstp %%st(0)"               \
               : [status] "=m"(status), [out] "=m"(out)                             \
               : [a] "m"(ia), [b] "m"(ib)                                           \
               : "st", "st(1)");                                                    \
  return { FromImage(out), Leave(status), C1(status) }

// st(0) = x; OP leaves its result in st(0); the status word as above.
#define X87_UNARY(OP)                                                                           \
  Image ix = ToImage(x), out{};                                                                 \
  Enter(word);                                                                                  \
  if (series_.accumulates) [[likely]] {                                                         \
    asm volatile("fldt %[x]\n\t" OP "\n\tfstpt %[out]" : [out] "=m"(out) : [x] "m"(ix) : "st"); \
    return {FromImage(out), {}};                                                                \
  }                                                                                             \
  std::uint16_t status = 0;                                                                     \
  asm volatile("fldt %[x]\n\t" OP "\n\tfnstsw %[status]\n\tfstpt %[out]"                        \
               : [status] "=m"(status), [out] "=m"(out)                                         \
               : [x] "m"(ix)                                                                    \
               : "st");                                                                         \
  return { FromImage(out), Leave(status), C1(status) }

// A load of VALUE from memory by LOAD, stored back as an extended value.
#define X87_LOAD(LOAD, VALUE)                                                                   \
  Image out{};                                                                                  \
  Enter(word);                                                                                  \
  asm volatile(LOAD " %[value]\n\tfstpt %[out]" : [out] "=m"(out) : [value] "m"(VALUE) : "st"); \
  return { FromImage(out), FlagsOf(Leave()) }

// x stored to memory by STORE, which pops it, into a slot of the width it
// writes (WIDTH, an unsigned type): a wider slot read back after a narrower
// store could not be forwarded from the store, and would wait for it.
#define X87_STORE(STORE, WIDTH)                                                         \
  Image ix = ToImage(x);                                                                \
  WIDTH out; /* written whole by the store */                                           \
  Enter(word);                                                                          \
  asm volatile("fldt %[x]\n\t" STORE " %[out]" : [out] "=m"(out) : [x] "m"(ix) : "st"); \
  /* In a series that accumulates, nothing to report: a return of its own. */           \
  if (series_.accumulates) [[likely]]                                                   \
    return {static_cast<std::uint64_t>(out), {}, false};                                \
  const std::uint16_t status = Leave();                                                 \
  return { static_cast<std::uint64_t>(out), FlagsOf(status), C1(status) }

// Unordered with C3, C2 and C0 all set; else equal with C3, less with C0,
// greater with neither. Looked up rather than branched on: the outcome of
// a compare is a coin toss to a branch predictor.
Comparison ComparisonOf(std::uint16_t status) {
  using enum Comparison;
  static constexpr Comparison kByCodes[8] = {Greater, Less, Equal, Equal,
                                             Greater, Less, Equal, Unordered};
  const unsigned codes = (C0(status) ? 1U : 0U) | (C3(status) ? 2U : 0U) | (C2(status) ? 4U : 0U);
  return kByCodes[codes];
}

// The remainder leaves C0 and C3 as they were when it rejects an operand,
// so a compare of 1 against 0 (greater: C3 = C2 = C0 = 0) clears them
// first. The status word is read straight after the remainder: the store
// that follows leaves the condition codes undefined.
#define X87_REMAINDER(OP)                                                       \
  Image ia = ToImage(a), ib = ToImage(b), out{};                                \
  std::uint16_t status = 0;                                                     \
  Enter(word);                                                                  \
  asm volatile("fldz\n\tfld1\n\tfcompp\n\tfldt %[b]\n\tfldt %[a]\n\t" OP        \
               "\n\tfnstsw %[status]\n\tfstpt %[out]\n\tfstp %%st(0)"           \
               : [status] "=m"(status), [out] "=m"(out)                         \
               : [a] "m"(ia), [b] "m"(ib)                                       \
               : "st", "st(1)");                                                \
  const unsigned quotient =                                                     \
      (C0(status) ? 4U : 0U) | (C3(status) ? 2U : 0U) | (C1(status) ? 1U : 0U); \
  return { FromImage(out), quotient, C2(status), Leave(status) }

}  // namespace

// In the library's position-independent code, each access to a thread's
// variable would be a call to find it; from the initial set of the thread's
// storage, which a library loaded later also gets its few bytes of, it is
// one load.
#if defined(__ELF__)
[[gnu::tls_model("initial-exec")]]
#endif
thread_local HardwareX87Engine::Series HardwareX87Engine::series_;

void HardwareX87Engine::Reset() {
  if (series_.depth == 0) {
    asm volatile("fninit");
    return;
  }
  series_.standing = ControlWord::kPowerOn;
  asm volatile("fnclex");
}

ControlWord HardwareX87Engine::CurrentControlWord() const {
  if (series_.depth != 0) return ControlWord(series_.standing);
  std::uint16_t bits = 0;
  asm volatile("fnstcw %0" : "=m"(bits));
  return ControlWord(bits);
}

void HardwareX87Engine::LoadControlWord(ControlWord word) {
  const std::uint16_t bits = word.Bits();
  if (series_.depth != 0) {
    series_.standing = bits;
    return;
  }
  asm volatile("fldcw %0" : : "m"(bits));
}

void HardwareX87Engine::OpenSeries(SeriesFlags flags) const {
  if (series_.depth++ != 0) return;
  series_.accumulates = flags == SeriesFlags::Accumulated;
  series_.work = 0;
  asm volatile("fnstcw %0\n\tfnclex" : "=m"(series_.standing));
}

void HardwareX87Engine::CloseSeries() const {
  if (--series_.depth != 0) return;
  series_.accumulates = false;
  series_.work = 0;
  asm volatile("fnclex\n\tfldcw %0" : : "m"(series_.standing));
}

// Enter and Leave are inline in every operation, so that it makes no call:
// the common case in a series is a compare and a branch each.
[[gnu::always_inline]] inline void HardwareX87Engine::Enter(ControlWord word) const {
  const auto work = static_cast<std::uint16_t>(Masked(word));
  if (work == series_.work) [[likely]]
    return;
  if (series_.depth == 0) {
    asm volatile("fnstcw %[saved]\n\tfnclex\n\tfldcw %[work]"
                 : [saved] "=m"(series_.standing)
                 : [work] "m"(work));
    return;
  }
  asm volatile("fldcw %0" : : "m"(work));
  series_.work = work;
}

[[gnu::always_inline]] inline std::uint16_t HardwareX87Engine::Leave() const {
  if (series_.accumulates) [[likely]]
    return 0;
  std::uint16_t status = 0;
  if (series_.depth == 0) {
    asm volatile("fnstsw %[status]\n\tfnclex\n\tfldcw %[standing]"
                 : [status] "=m"(status)
                 : [standing] "m"(series_.standing));
    return status;
  }
  asm volatile("fnstsw %0" : "=m"(status));
  if ((status & X87Flags::kAll) != 0) asm volatile("fnclex");
  return status;
}

[[gnu::always_inline]] inline X87Flags HardwareX87Engine::Leave(std::uint16_t status) const {
  if (series_.accumulates) return {};
  if (series_.depth == 0) {
    asm volatile("fnclex\n\tfldcw %0" : : "m"(series_.standing));
  } else if ((status & X87Flags::kAll) != 0) {
    asm volatile("fnclex");
  }
  return FlagsOf(status);
}

X87Flags HardwareX87Engine::AccumulatedFlags() const {
  if (!series_.accumulates) return {};
  std::uint16_t status = 0;
  asm volatile("fnstsw %0" : "=m"(status));
  return FlagsOf(status);
}

// st(0) = a, st(1) = b; COMPARE pops both.
#define X87_COMPARE(COMPARE)                                               \
  Image ia = ToImage(a), ib = ToImage(b);                                  \
  std::uint16_t status = 0;                                                \
  Enter(word);                                                             \
  asm volatile("fldt %[b]\n\tfldt %[a]\n\t" COMPARE "\n\tfnstsw %[status]" \
               : [status] "=m"(status)                                     \
               : [a] "m"(ia), [b] "m"(ib)                                  \
               : "st", "st(1)");                                           \
  return { ComparisonOf(status), Leave(status) }

// x stored as a 64-bit integer by STORE, which pops it.
#define X87_INT64(STORE)                                                                \
  Image ix = ToImage(x);                                                                \
  std::int64_t out; /* written whole by the store */                                    \
  Enter(word);                                                                          \
  asm volatile("fldt %[x]\n\t" STORE " %[out]" : [out] "=m"(out) : [x] "m"(ix) : "st"); \
  if (series_.accumulates) [[likely]]                                                   \
    return {out, {}, false};                                                            \
  const std::uint16_t status = Leave();                                                 \
  return { out, FlagsOf(status), C1(status) }

// OP leaves two values: fxtract the significand in st(0), the exponent in
// st(1).
#define X87_PAIR(OP)                                                              \
  Image ix = ToImage(x), exponent{}, significand{};                               \
  Enter(word);                                                                    \
  asm volatile("fldt %[x]\n\t" OP "\n\tfstpt %[significand]\n\tfstpt %[exponent]" \
               : [exponent] "=m"(exponent), [significand] "=m"(significand)       \
               : [x] "m"(ix)                                                      \
               : "st", "st(1)");                                                  \
  return { FromImage(exponent), FromImage(significand), FlagsOf(Leave()) }

// st(0) = x, st(1) = y; OP leaves its result in st(1) and pops.
#define X87_POPPING(OP)                                                                 \
  Image ix = ToImage(x), iy = ToImage(y), out{};                                        \
  Enter(word);                                                                          \
  if (series_.accumulates) [[likely]] {                                                 \
    asm volatile("fldt %[y]\n\tfldt %[x]\n\t" OP "\n\tfstpt %[out]"                      \
                 : [out] "=m"(out)                                                      \
                 : [x] "m"(ix), [y] "m"(iy)                                             \
                 : "st", "st(1)");                                                      \
    return {FromImage(out), {}};                                                        \
  }                                                                                     \
  std::uint16_t status = 0;                                                             \
  asm volatile("fldt %[y]\n\tfldt %[x]\n\t" OP "\n\tfnstsw %[status]\n\tfstpt %[out]"   \
               : [status] "=m"(status), [out] "=m"(out)                                 \
               : [x] "m"(ix), [y] "m"(iy)                                               \
               : "st", "st(1)");                                                        \
  return { FromImage(out), Leave(status), C1(status) }

// The trigonometric ones read the status word always, for C2, which is no
// flag: out of range the operand stays in st(0) and nothing is pushed.
// Where flags accumulate, none is reported, nor C1. OP leaves its result
// in st(0).
#define X87_REDUCED_RESULT(value)                                               \
  const bool accumulates = series_.accumulates;                                 \
  const X87Flags flags = Leave(status);                                         \
  return ReducedResult(ExtendedResult(value, flags, !accumulates && C1(status)), \
                       C2(status))
#define X87_REDUCED(OP)                                                  \
  Image ix = ToImage(x), out{};                                          \
  std::uint16_t status = 0;                                              \
  Enter(word);                                                           \
  asm volatile("fldt %[x]\n\t" OP "\n\tfnstsw %[status]\n\tfstpt %[out]" \
               : [status] "=m"(status), [out] "=m"(out)                  \
               : [x] "m"(ix)                                             \
               : "st");                                                  \
  X87_REDUCED_RESULT(FromImage(out))

// OP leaves its result in st(1) and pushes a value over it (fptan's 1.0),
// popped unread; out of range it leaves st(0) alone.
#define X87_REDUCED_PUSHED(OP)                                                                 \
  Image ix = ToImage(x), out{};                                                                \
  std::uint16_t status = 0;                                                                    \
  Enter(word);                                                                                 \
  asm volatile("fldt %[x]\n\t" OP                                                              \
               "\n\tfnstsw %%ax\n\ttestb $4, %%ah\n\tjnz 1f\n\tfstp %%st(0)\n1:\n\tfstpt %[out]" \
               : "=&a"(status), [out] "=m"(out)                                                \
               : [x] "m"(ix)                                                                   \
               : "st", "st(1)", "cc");                                                         \
  X87_REDUCED_RESULT(FromImage(out))

// OP leaves two values: fsincos the sine in st(1), the cosine in st(0);
// out of range only the operand, which stands for both.
#define X87_REDUCED_PAIR(OP)                                                                  \
  Image ix = ToImage(x), first{}, second{};                                                   \
  std::uint16_t status = 0;                                                                   \
  Enter(word);                                                                                \
  asm volatile("fldt %[x]\n\t" OP                                                             \
               "\n\tfnstsw %%ax\n\tfstpt %[second]\n\ttestb $4, %%ah\n\tjnz 1f\n\tfstpt %[first]\n1:" \
               : "=&a"(status), [first] "=m"(first), [second] "=m"(second)                    \
               : [x] "m"(ix)                                                                  \
               : "st", "st(1)", "cc");                                                        \
  const bool accumulates = series_.accumulates;                                               \
  const X87Flags flags = Leave(status);                                                       \
  const Extended80 cosine = FromImage(second);                                                \
  return { C2(status) ? cosine : FromImage(first), cosine, flags,                            \
           !accumulates && C1(status), C2(status) }

// C3, C2, C0 give the class, C1 the sign; 101 (empty) and 111 cannot follow
// a load.
constexpr ValueClass kClasses[] = {ValueClass::Unsupported, ValueClass::NaN,
                                   ValueClass::Normal,      ValueClass::Infinity,
                                   ValueClass::Zero,        ValueClass::Unsupported,
                                   ValueClass::Denormal,    ValueClass::Unsupported};
#define X87_CLASS(OP)                                                                             \
  Image ix = ToImage(x);                                                                          \
  std::uint16_t status = 0;                                                                       \
  Enter(word);                                                                                    \
  asm volatile("fldt %[x]\n\t" OP "\n\tfnstsw %[status]\n\tfstp %%st(0)"                          \
               : [status] "=m"(status)                                                            \
               : [x] "m"(ix)                                                                      \
               : "st");                                                                           \
  const unsigned code = (C3(status) ? 4U : 0U) | (C2(status) ? 2U : 0U) | (C0(status) ? 1U : 0U); \
  return { kClasses[code], C1(status), Leave(status) }

// Each entry's hardware form, run the way its result's form says. With
// st(0) as the destination the operand order is the plain one: "fsub
// %st(1), %st" is st(0) = st(0) - st(1), that is a - b.
#define X87_HOST_Extended(Operands, OP) X87_HOST_EXTENDED_##Operands(OP)
#define X87_HOST_EXTENDED_Two(OP) X87_BINARY(OP)
#define X87_HOST_EXTENDED_One(OP) X87_UNARY(OP)
#define X87_HOST_EXTENDED_YX(OP) X87_POPPING(OP)
#define X87_HOST_EXTENDED_I16(OP) X87_LOAD(OP, n)
#define X87_HOST_EXTENDED_I32(OP) X87_LOAD(OP, n)
#define X87_HOST_EXTENDED_I64(OP) X87_LOAD(OP, n)
#define X87_HOST_EXTENDED_F32(OP) X87_LOAD(OP, bits)
#define X87_HOST_EXTENDED_F64(OP) X87_LOAD(OP, bits)
#define X87_HOST_Int64(Operands, OP) X87_INT64(OP)
#define X87_HOST_Store16(Operands, OP) X87_STORE(OP, std::uint16_t)
#define X87_HOST_Store32(Operands, OP) X87_STORE(OP, std::uint32_t)
#define X87_HOST_Store64(Operands, OP) X87_STORE(OP, std::uint64_t)
#define X87_HOST_Comparison(Operands, OP) X87_COMPARE(OP)
#define X87_HOST_Remainder(Operands, OP) X87_REMAINDER(OP)
#define X87_HOST_Extract(Operands, OP) X87_PAIR(OP)
#define X87_HOST_Class(Operands, OP) X87_CLASS(OP)
#define X87_HOST_Reduced(Operands, OP) X87_REDUCED(OP)
#define X87_HOST_ReducedPushed(Operands, OP) X87_REDUCED_PUSHED(OP)
#define X87_HOST_ReducedPair(Operands, OP) X87_REDUCED_PAIR(OP)
#define X87_HOST_OPERATION(Method, Case, name, c, Operands, Result, hardware)                      \
  X87_RESULT_##Result HardwareX87Engine::Method(X87_OPERANDS_##Operands, ControlWord word) const { \
    X87_HOST_##Result(Operands, hardware);                                                         \
  }
X87_VALUE_OPERATIONS(X87_HOST_OPERATION)

}  // namespace x87
