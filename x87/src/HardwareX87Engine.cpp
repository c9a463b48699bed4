// Every x87 instruction the program executes is in this file.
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

#include <array>
#include <utility>

#include "unit/InstructionTable.h"
#include "unit/Entry.h"
#include "unit/Instructions.h"
#include "x87/x87_hardware.h"

#if !defined(__x86_64__) && !defined(__i386__)
#error "the hardware x87 engine needs an x86 processor"
#endif

namespace x87 {
namespace {

// The 80-bit memory image: significand in bytes 0-7, sign and exponent in 8-9.
// Aligned to 16 bytes so that the 10-byte operand of fldt and fstpt never
// straddles a cache line, which would slow the access the benchmark times.
struct alignas(16) Image {
  std::uint64_t significand;
  std::uint16_t signExponent;
};

Image ToImage(Extended80 x) { return {x.significand, x.signExponent}; }
Extended80 FromImage(const Image& image) {
  return Extended80::FromBits(image.signExponent, image.significand);
}

std::uint16_t Masked(ControlWord word) { return word.Bits() | X87Flags::kAll; }
X87Flags FlagsOf(std::uint16_t status) { return X87Flags::FromBits(status); }

// The condition codes: C0 bit 8, C1 bit 9, C2 bit 10, C3 bit 14.
bool C0(std::uint16_t status) { return ((status >> 8) & 1U) != 0; }
bool C1(std::uint16_t status) { return ((status >> 9) & 1U) != 0; }
bool C2(std::uint16_t status) { return ((status >> 10) & 1U) != 0; }
bool C3(std::uint16_t status) { return ((status >> 14) & 1U) != 0; }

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
  static constexpr Comparison kByCodes[8] = {Greater, Less,  Equal, Equal,
                                             Greater, Less,  Equal, Unordered};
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

ExtendedResult HardwareX87Engine::LoadInt32(std::int32_t n, ControlWord word) const {
  X87_LOAD("fildl", n);
}

ExtendedResult HardwareX87Engine::LoadDouble(std::uint64_t bits, ControlWord word) const {
  X87_LOAD("fldl", bits);
}

// With st(0) as the destination the operand order is the plain one:
// "fsub %st(1), %st" is st(0) = st(0) - st(1), that is a - b.
ExtendedResult HardwareX87Engine::Add(Extended80 a, Extended80 b, ControlWord word) const {
  X87_BINARY("fadd %%st(1), %%st");
}

ExtendedResult HardwareX87Engine::Subtract(Extended80 a, Extended80 b, ControlWord word) const {
  X87_BINARY("fsub %%st(1), %%st");
}

ExtendedResult HardwareX87Engine::Multiply(Extended80 a, Extended80 b, ControlWord word) const {
  X87_BINARY("fmul %%st(1), %%st");
}

ExtendedResult HardwareX87Engine::Divide(Extended80 a, Extended80 b, ControlWord word) const {
  X87_BINARY("fdiv %%st(1), %%st");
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

ComparisonResult HardwareX87Engine::Compare(Extended80 a, Extended80 b, ControlWord word) const {
  X87_COMPARE("fcompp");
}

ExtendedResult HardwareX87Engine::RoundToIntegral(Extended80 x, ControlWord word) const {
  X87_UNARY("frndint");
}

Int64Result HardwareX87Engine::StoreInt64(Extended80 x, ControlWord word) const {
  Image ix = ToImage(x);
  std::int64_t out;  // written whole by the store
  Enter(word);
  asm volatile("fldt %[x]\n\tfistpll %[out]" : [out] "=m"(out) : [x] "m"(ix) : "st");
  if (series_.accumulates) [[likely]]
    return {out, {}, false};
  const std::uint16_t status = Leave();
  return {out, FlagsOf(status), C1(status)};
}

ExtendedResult HardwareX87Engine::LoadFloat(std::uint32_t bits, ControlWord word) const {
  X87_LOAD("flds", bits);
}

ExtendedResult HardwareX87Engine::LoadInt16(std::int16_t n, ControlWord word) const {
  X87_LOAD("filds", n);
}

ExtendedResult HardwareX87Engine::LoadInt64(std::int64_t n, ControlWord word) const {
  X87_LOAD("fildll", n);
}

ExtendedResult HardwareX87Engine::SquareRoot(Extended80 x, ControlWord word) const {
  X87_UNARY("fsqrt");
}

StoreResult HardwareX87Engine::StoreFloat(Extended80 x, ControlWord word) const {
  X87_STORE("fstps", std::uint32_t);
}

StoreResult HardwareX87Engine::StoreDouble(Extended80 x, ControlWord word) const {
  X87_STORE("fstpl", std::uint64_t);
}

StoreResult HardwareX87Engine::StoreInt16(Extended80 x, ControlWord word) const {
  X87_STORE("fistps", std::uint16_t);
}

StoreResult HardwareX87Engine::StoreInt32(Extended80 x, ControlWord word) const {
  X87_STORE("fistpl", std::uint32_t);
}

StoreResult HardwareX87Engine::StoreTruncatedInt16(Extended80 x, ControlWord word) const {
  X87_STORE("fisttps", std::uint16_t);
}

StoreResult HardwareX87Engine::StoreTruncatedInt32(Extended80 x, ControlWord word) const {
  X87_STORE("fisttpl", std::uint32_t);
}

StoreResult HardwareX87Engine::StoreTruncatedInt64(Extended80 x, ControlWord word) const {
  X87_STORE("fisttpll", std::uint64_t);
}

ComparisonResult HardwareX87Engine::UnorderedCompare(Extended80 a, Extended80 b,
                                                     ControlWord word) const {
  X87_COMPARE("fucompp");
}

RemainderResult HardwareX87Engine::PartialRemainder(Extended80 a, Extended80 b,
                                                    ControlWord word) const {
  X87_REMAINDER("fprem");
}

RemainderResult HardwareX87Engine::IeeePartialRemainder(Extended80 a, Extended80 b,
                                                        ControlWord word) const {
  X87_REMAINDER("fprem1");
}

ExtendedResult HardwareX87Engine::Scale(Extended80 a, Extended80 b, ControlWord word) const {
  X87_BINARY("fscale");
}

// fxtract leaves the significand in st(0) and the exponent in st(1).
ExtractResult HardwareX87Engine::Extract(Extended80 x, ControlWord word) const {
  Image ix = ToImage(x), exponent{}, significand{};
  Enter(word);
  asm volatile("fldt %[x]\n\tfxtract\n\tfstpt %[significand]\n\tfstpt %[exponent]"
               : [exponent] "=m"(exponent), [significand] "=m"(significand)
               : [x] "m"(ix)
               : "st", "st(1)");
  return {FromImage(exponent), FromImage(significand), FlagsOf(Leave())};
}

ExtendedResult HardwareX87Engine::Absolute(Extended80 x, ControlWord word) const {
  X87_UNARY("fabs");
}

ExtendedResult HardwareX87Engine::ChangeSign(Extended80 x, ControlWord word) const {
  X87_UNARY("fchs");
}

// C3, C2, C0 give the class, C1 the sign.
ExamineResult HardwareX87Engine::Examine(Extended80 x, ControlWord word) const {
  Image ix = ToImage(x);
  std::uint16_t status = 0;
  Enter(word);
  asm volatile("fldt %[x]\n\tfxam\n\tfnstsw %[status]\n\tfstp %%st(0)"
               : [status] "=m"(status)
               : [x] "m"(ix)
               : "st");
  // 101 (empty) and 111 cannot follow a load.
  static constexpr ValueClass kClasses[] = {ValueClass::Unsupported, ValueClass::NaN,
                                            ValueClass::Normal,      ValueClass::Infinity,
                                            ValueClass::Zero,        ValueClass::Unsupported,
                                            ValueClass::Denormal,    ValueClass::Unsupported};
  const unsigned code = (C3(status) ? 4U : 0U) | (C2(status) ? 2U : 0U) | (C0(status) ? 1U : 0U);
  return {kClasses[code], C1(status), Leave(status)};
}

// The C interface on the unit itself: each instruction alone, bracketed as
// a lone operation is, with the status word read straight after it (the
// store that takes its result would set C1 again).
namespace {

// Saves the caller's word and loads `cw` with every exception masked, the
// flags cleared; when it goes, gives back the word and the caller's flags,
// SF and pending exception as they were. With none raised, the common
// case, clearing the call's own is enough; else the caller's environment,
// saved whole before, is loaded back (fnstenv and fldenv cost several
// times the instruction). The condition codes are the call's, as the
// calling conventions let the status word be.
class Alone {
 public:
  explicit Alone(std::uint16_t cw) : work_(static_cast<std::uint16_t>(cw | X87Flags::kAll)) {
    std::uint16_t status = 0;
    asm volatile("fnstcw %[saved]\n\tfnstsw %[status]"
                 : [saved] "=m"(saved_), [status] "=a"(status));
    raised_ = (status & kFlagsAndSummary) != 0;
    if (raised_) [[unlikely]] {
      asm volatile("fnstenv %0" : "=m"(environment_));
    }
    asm volatile("fnclex\n\tfldcw %0" : : "m"(work_));
  }
  ~Alone() {
    if (raised_) [[unlikely]] {
      asm volatile("fldenv %0" : : "m"(environment_));
      return;
    }
    asm volatile("fnclex\n\tfldcw %0" : : "m"(saved_));
  }
  Alone(const Alone&) = delete;
  Alone& operator=(const Alone&) = delete;

 private:
  // The six flags, SF and ES.
  static constexpr std::uint16_t kFlagsAndSummary = 0xFF;
  std::uint16_t work_;
  std::uint16_t saved_ = 0;
  bool raised_ = false;
  alignas(16) std::uint8_t environment_[28];
};

// The status bits x87.h reports: the flags and C1 always, C0 C2 C3 where
// the instruction sets them too.
constexpr std::uint16_t kFlagsAndC1 = X87Flags::kAll | 0x0200;
constexpr std::uint16_t kAllCodes = kFlagsAndC1 | 0x4500;

Image ImageOf(x87_f80 a) { return {a.significand, a.sign_exponent}; }
x87_result ResultOf(const Image& out, std::uint16_t status, std::uint16_t defined) {
  return {out.significand, out.signExponent, static_cast<std::uint16_t>(status & defined)};
}

}  // namespace

#define X87_ALONE_BINARY(OP, DEFINED)                                 \
  Image ia = ImageOf(a), ib = ImageOf(b), out{};                      \
  std::uint16_t status = 0;                                           \
  const Alone alone(cw);                                              \
  asm volatile("fldt %[b]\n\tfldt %[a]\n\t" OP                        \
               "\n\tfnstsw %[status]\n\tfstpt %[out]\n\tfstp %%st(0)" \
               : [status] "=m"(status), [out] "=m"(out)               \
               : [a] "m"(ia), [b] "m"(ib)                             \
               : "st", "st(1)");                                      \
  return ResultOf(out, status, DEFINED)

#define X87_ALONE_UNARY(OP)                                              \
  Image ia = ImageOf(a), out{};                                          \
  std::uint16_t status = 0;                                              \
  const Alone alone(cw);                                                 \
  asm volatile("fldt %[a]\n\t" OP "\n\tfnstsw %[status]\n\tfstpt %[out]" \
               : [status] "=m"(status), [out] "=m"(out)                  \
               : [a] "m"(ia)                                             \
               : "st");                                                  \
  return ResultOf(out, status, kFlagsAndC1)

#define X87_ALONE_LOAD(LOAD, VALUE)                                 \
  Image out{};                                                      \
  std::uint16_t status = 0;                                         \
  const Alone alone(cw);                                            \
  asm volatile(LOAD " %[value]\n\tfnstsw %[status]\n\tfstpt %[out]" \
               : [status] "=m"(status), [out] "=m"(out)             \
               : [value] "m"(VALUE)                                 \
               : "st");                                             \
  return ResultOf(out, status, kFlagsAndC1)

#define X87_ALONE_STORE(STORE)                                     \
  Image ia = ImageOf(a);                                           \
  std::uint64_t out = 0;                                           \
  std::uint16_t status = 0;                                        \
  const Alone alone(cw);                                           \
  asm volatile("fldt %[a]\n\t" STORE " %[out]\n\tfnstsw %[status]" \
               : [status] "=m"(status), [out] "+m"(out)            \
               : [a] "m"(ia)                                       \
               : "st");                                            \
  return { out, static_cast<std::uint16_t>(status & kFlagsAndC1) }

#define X87_ALONE_COMPARE(COMPARE)                                         \
  Image ia = ImageOf(a), ib = ImageOf(b);                                  \
  std::uint16_t status = 0;                                                \
  const Alone alone(cw);                                                   \
  asm volatile("fldt %[b]\n\tfldt %[a]\n\t" COMPARE "\n\tfnstsw %[status]" \
               : [status] "=m"(status)                                     \
               : [a] "m"(ia), [b] "m"(ib)                                  \
               : "st", "st(1)");                                           \
  return static_cast<std::uint16_t>(status & kAllCodes)

extern "C" {

x87_result x87_hw_fadd(x87_f80 a, x87_f80 b, uint16_t cw) {
  X87_ALONE_BINARY("fadd %%st(1), %%st", kFlagsAndC1);
}
x87_result x87_hw_fsub(x87_f80 a, x87_f80 b, uint16_t cw) {
  X87_ALONE_BINARY("fsub %%st(1), %%st", kFlagsAndC1);
}
x87_result x87_hw_fmul(x87_f80 a, x87_f80 b, uint16_t cw) {
  X87_ALONE_BINARY("fmul %%st(1), %%st", kFlagsAndC1);
}
x87_result x87_hw_fdiv(x87_f80 a, x87_f80 b, uint16_t cw) {
  X87_ALONE_BINARY("fdiv %%st(1), %%st", kFlagsAndC1);
}
// As the engine's remainders: a compare first clears C0 and C3, which the
// remainder leaves as they were when it rejects an operand.
x87_result x87_hw_fprem(x87_f80 a, x87_f80 b, uint16_t cw) {
  X87_ALONE_BINARY("fldz\n\tfld1\n\tfcompp\n\tfprem", kAllCodes);
}
x87_result x87_hw_fprem1(x87_f80 a, x87_f80 b, uint16_t cw) {
  X87_ALONE_BINARY("fldz\n\tfld1\n\tfcompp\n\tfprem1", kAllCodes);
}
x87_result x87_hw_fscale(x87_f80 a, x87_f80 b, uint16_t cw) {
  X87_ALONE_BINARY("fscale", kFlagsAndC1);
}
x87_result x87_hw_fsqrt(x87_f80 a, uint16_t cw) { X87_ALONE_UNARY("fsqrt"); }
x87_result x87_hw_frndint(x87_f80 a, uint16_t cw) { X87_ALONE_UNARY("frndint"); }
x87_result x87_hw_fabs(x87_f80 a, uint16_t cw) { X87_ALONE_UNARY("fabs"); }
x87_result x87_hw_fchs(x87_f80 a, uint16_t cw) { X87_ALONE_UNARY("fchs"); }
x87_result x87_hw_fxtract(x87_f80 a, uint16_t cw, x87_f80* significand) {
  Image ia = ImageOf(a), exponent{}, fraction{};
  std::uint16_t status = 0;
  const Alone alone(cw);
  asm volatile("fldt %[a]\n\tfxtract\n\tfnstsw %[status]\n\tfstpt %[fraction]\n\tfstpt %[exponent]"
               : [status] "=m"(status), [exponent] "=m"(exponent), [fraction] "=m"(fraction)
               : [a] "m"(ia)
               : "st", "st(1)");
  if (significand != nullptr) *significand = {fraction.significand, fraction.signExponent};
  return ResultOf(exponent, status, kFlagsAndC1);
}
uint16_t x87_hw_fcom(x87_f80 a, x87_f80 b, uint16_t cw) { X87_ALONE_COMPARE("fcompp"); }
uint16_t x87_hw_fucom(x87_f80 a, x87_f80 b, uint16_t cw) { X87_ALONE_COMPARE("fucompp"); }
uint16_t x87_hw_fxam(x87_f80 a) {
  Image ia = ImageOf(a);
  std::uint16_t status = 0;
  const Alone alone(ControlWord::kPowerOn);
  asm volatile("fldt %[a]\n\tfxam\n\tfnstsw %[status]\n\tfstp %%st(0)"
               : [status] "=m"(status)
               : [a] "m"(ia)
               : "st");
  return static_cast<std::uint16_t>(status & kAllCodes);
}
x87_bits_result x87_hw_fist16(x87_f80 a, uint16_t cw) { X87_ALONE_STORE("fistps"); }
x87_bits_result x87_hw_fist32(x87_f80 a, uint16_t cw) { X87_ALONE_STORE("fistpl"); }
x87_bits_result x87_hw_fist64(x87_f80 a, uint16_t cw) { X87_ALONE_STORE("fistpll"); }
x87_bits_result x87_hw_fisttp16(x87_f80 a, uint16_t cw) { X87_ALONE_STORE("fisttps"); }
x87_bits_result x87_hw_fisttp32(x87_f80 a, uint16_t cw) { X87_ALONE_STORE("fisttpl"); }
x87_bits_result x87_hw_fisttp64(x87_f80 a, uint16_t cw) { X87_ALONE_STORE("fisttpll"); }
x87_bits_result x87_hw_fst32(x87_f80 a, uint16_t cw) { X87_ALONE_STORE("fstps"); }
x87_bits_result x87_hw_fst64(x87_f80 a, uint16_t cw) { X87_ALONE_STORE("fstpl"); }
x87_result x87_hw_fld32(uint32_t bits, uint16_t cw) { X87_ALONE_LOAD("flds", bits); }
x87_result x87_hw_fld64(uint64_t bits, uint16_t cw) { X87_ALONE_LOAD("fldl", bits); }
x87_result x87_hw_fild16(int16_t n, uint16_t cw) { X87_ALONE_LOAD("filds", n); }
x87_result x87_hw_fild32(int32_t n, uint16_t cw) { X87_ALONE_LOAD("fildl", n); }
x87_result x87_hw_fild64(int64_t n, uint16_t cw) { X87_ALONE_LOAD("fildll", n); }

}  // extern "C"

// The whole unit: one instruction on the host's own, from a state loaded
// by frstor to the state fnsave takes, the caller's own state saved around
// it. Each opcode is its bytes, a memory form addressing [esi] or [rsi];
// EFLAGS is loaded before it and stored after it (below the red zone on
// x86-64, which the pushes would overwrite).
namespace {

#if defined(__x86_64__)
#define X87_STACK_DOWN "lea -128(%%rsp), %%rsp\n\t"
#define X87_STACK_UP "lea 128(%%rsp), %%rsp\n\t"
#else
#define X87_STACK_DOWN
#define X87_STACK_UP
#endif

using UnitStep = void (*)(std::uint8_t* image, void* memory, std::uintptr_t& flags,
                          std::uint16_t& ax);

template <std::size_t op>
void UnitStepOf(std::uint8_t* image, void* memory, std::uintptr_t& flags, std::uint16_t& ax) {
  constexpr unsigned modrm = op & 0xFFU;
  constexpr unsigned encoded = modrm >= 0xC0 ? modrm : (modrm & 0x38U) | 0x06U;
  std::uint8_t saved[108];
  asm volatile(X87_STACK_DOWN
               "fnsave (%[saved])\n\t"
               "push %[flags]\n\tpopf\n\t"
               "frstor (%[image])\n\t"
               ".byte %c[first], %c[modrm]\n\t"
               "fnsave (%[image])\n\t"
               "pushf\n\tpop %[flags]\n\t"
               "frstor (%[saved])\n\t" X87_STACK_UP
               : [flags] "+r"(flags), "=&a"(ax)
               : [image] "r"(image), [saved] "r"(saved),
                 "S"(memory), [first] "i"(0xD8U | (op >> 8)), [modrm] "i"(encoded)
               : "memory", "cc");
}

template <std::size_t... ops>
constexpr std::array<UnitStep, sizeof...(ops)> UnitSteps(std::index_sequence<ops...>) {
  return {&UnitStepOf<ops>...};
}
constexpr auto kUnitSteps = UnitSteps(std::make_index_sequence<2048>());

// EFLAGS' CF, PF, AF, ZF, SF and OF; and AC, alignment checking, which
// Linux enables: with it set, an unaligned access (which the compiler may
// make of the byte-wise images here) would raise SIGBUS.
constexpr std::uint32_t kArithmeticFlags = 0x8D5;
constexpr std::uintptr_t kAlignmentCheck = 0x40000;

std::uintptr_t Eflags() {
  std::uintptr_t flags = 0;
  asm volatile(X87_STACK_DOWN "pushf\n\tpop %0\n\t" X87_STACK_UP : "=r"(flags) : : "memory");
  return flags;
}
void SetEflags(std::uintptr_t flags) {
  asm volatile(X87_STACK_DOWN "push %0\n\tpopf\n\t" X87_STACK_UP : : "r"(flags) : "memory", "cc");
}

// The caller's EFLAGS with AC clear while the unit runs; AC back when it
// goes (the rest of EFLAGS, but the arithmetic flags, the unit keeps).
class AlignmentCheckOff {
 public:
  AlignmentCheckOff() : caller_(Eflags()) {
    if ((caller_ & kAlignmentCheck) != 0) [[unlikely]]
      SetEflags(caller_ & ~kAlignmentCheck);
  }
  ~AlignmentCheckOff() {
    if ((caller_ & kAlignmentCheck) != 0) [[unlikely]]
      SetEflags(caller_);
  }
  AlignmentCheckOff(const AlignmentCheckOff&) = delete;
  AlignmentCheckOff& operator=(const AlignmentCheckOff&) = delete;

  // EFLAGS for the instruction: the caller's, AC clear, with `arithmetic`.
  std::uintptr_t For(std::uint32_t arithmetic) const {
    return (caller_ & ~(kAlignmentCheck | kArithmeticFlags)) | (arithmetic & kArithmeticFlags);
  }

 private:
  std::uintptr_t caller_;
};

// FOP as a stored environment or state holds it, at byte 18 of either.
std::uint64_t StoredOpcode(void* image) {
  return unit::Memory(static_cast<std::uint8_t*>(image) + 18).Read(2) & 0x7FFU;
}

// Whether the hardware kept FOP through a control instruction, which never
// writes its own: FOP as loaded (fldenv, frstor), cleared (fninit, fnsave),
// else as it was, in the unit and in a stored environment. A context switch
// between frstor and fnsave can lose it (the kernel's save keeps FOP only
// with an exception pending), and such a run is the host's, not the unit's.
bool KeptOpcode(unit::Opcode op, std::uint64_t before, std::uint8_t* image, void* memory) {
  const bool stores = !op.OnRegister() && op.Reg() == 6;  // fnstenv, fnsave
  if (stores && StoredOpcode(memory) != before) return false;
  std::uint64_t after = before;
  if (!op.OnRegister() && op.Reg() == 4) after = StoredOpcode(memory);
  if ((stores && op.group == 5) || (op.group == 3 && op.modrm == 0xE3)) after = 0;
  return StoredOpcode(image) == after;
}

}  // namespace

// Refused as the model refuses, before anything runs: an exception pending
// is found from the flags and masks, as frstor would find it, so that a
// waiting instruction never takes #MF here, whatever ES the state says.
extern "C" int x87_hw_execute(x87_state* s, uint16_t opcode, void* memory, uint32_t* eflags) {
  const int refusal = unit::Refusal(*s, opcode, memory, eflags);
  if (refusal != X87_OK) return refusal;
  const AlignmentCheckOff alignment;
  const unit::Opcode op = unit::Opcode::Of(opcode);
  const bool writesOpcode = unit::InstructionAt(opcode).WritesOpcode();
  std::uint8_t image[108];
  x87_state_to_fsave(s, image);
  const std::uintptr_t flagsBefore = alignment.For(eflags != nullptr ? *eflags : 0U);
  std::uintptr_t flags = flagsBefore;
  std::uint16_t ax = 0;
  // A control instruction only reads its operand or only writes it, so it
  // can run again from the state it was given: three times at most, the
  // last run's FOP standing whatever it is.
  for (int run = 1;; ++run) {
    kUnitSteps[opcode](image, memory, flags, ax);
    if (writesOpcode || run == 3 ||
        KeptOpcode(op, s->last_opcode & 0x7FFU, image, memory))
      break;
    x87_state_to_fsave(s, image);
    flags = flagsBefore;
  }
  if (eflags != nullptr)
    *eflags =
        (*eflags & ~kArithmeticFlags) | (static_cast<std::uint32_t>(flags) & kArithmeticFlags);
  auto* bytes = static_cast<std::uint8_t*>(memory);
  if (opcode == 0x7E0) {  // fnstsw ax: ax where the model writes it
    bytes[0] = static_cast<std::uint8_t>(ax);
    bytes[1] = static_cast<std::uint8_t>(ax >> 8);
  }
  // A stored environment's pointers are this process's addresses: 0, as
  // the model writes them.
  if (!op.OnRegister() && op.Reg() == 6 && (op.group == 1 || op.group == 5))
    for (int i = 12; i < 26; ++i)
      if (i < 18 || i >= 20) bytes[i] = 0;
  x87_state_from_fsave(s, image);
  // FOP as the caller's instruction, whose addressing was its own.
  if (writesOpcode) s->last_opcode = opcode;
  return X87_OK;
}

}  // namespace x87
