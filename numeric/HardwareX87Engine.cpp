// Every x87 instruction the program executes is in this file.
//
// Each operation brackets its instructions the same way: save the standing
// control word, clear the flags, load the requested word with all exceptions
// masked, compute, read the flags with the no-wait store, clear them, and load
// the saved word back. With the flags cleared before the saved word returns,
// an exception that the standing word unmasks is never left pending, so it
// can never trap.
#include "numeric/HardwareX87Engine.h"

#if !defined(__x86_64__) && !defined(__i386__)
#error "the hardware x87 engine needs an x86 processor"
#endif

namespace numeric {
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

#define X87_ENTER "fnstcw %[saved]\n\tfnclex\n\tfldcw %[work]\n\t"
#define X87_LEAVE "fnstsw %[status]\n\tfnclex\n\tfldcw %[saved]\n\t"

// st(0) = a, st(1) = b; OP leaves its result in st(0); b is popped after.
#define X87_BINARY(OP)                                                       \
  Image ia = ToImage(a), ib = ToImage(b), out{};                             \
  std::uint16_t saved = 0, status = 0;                                       \
  const std::uint16_t work = Masked(word);                                   \
  asm volatile(X87_ENTER "fldt %[b]\n\tfldt %[a]\n\t" OP                     \
                         "\n\tfstpt %[out]\n\tfstp %%st(0)\n\t" X87_LEAVE    \
               : [saved] "=m"(saved), [status] "=m"(status), [out] "=m"(out) \
               : [work] "m"(work), [a] "m"(ia), [b] "m"(ib)                  \
               : "st", "st(1)");                                             \
  return { FromImage(out), FlagsOf(status) }

// st(0) = x; OP leaves its result in st(0).
#define X87_UNARY(OP)                                                        \
  Image ix = ToImage(x), out{};                                              \
  std::uint16_t saved = 0, status = 0;                                       \
  const std::uint16_t work = Masked(word);                                   \
  asm volatile(X87_ENTER "fldt %[x]\n\t" OP "\n\tfstpt %[out]\n\t" X87_LEAVE \
               : [saved] "=m"(saved), [status] "=m"(status), [out] "=m"(out) \
               : [work] "m"(work), [x] "m"(ix)                               \
               : "st");                                                      \
  return { FromImage(out), FlagsOf(status) }

// A load of VALUE from memory by LOAD, stored back as an extended value.
#define X87_LOAD(LOAD, VALUE)                                                \
  Image out{};                                                               \
  std::uint16_t saved = 0, status = 0;                                       \
  const std::uint16_t work = Masked(word);                                   \
  asm volatile(X87_ENTER LOAD " %[value]\n\tfstpt %[out]\n\t" X87_LEAVE      \
               : [saved] "=m"(saved), [status] "=m"(status), [out] "=m"(out) \
               : [work] "m"(work), [value] "m"(VALUE)                        \
               : "st");                                                      \
  return { FromImage(out), FlagsOf(status) }

// x stored to memory by STORE, which pops it; the bytes it does not write
// stay zero.
#define X87_STORE(STORE)                                                     \
  Image ix = ToImage(x);                                                     \
  std::uint64_t out = 0;                                                     \
  std::uint16_t saved = 0, status = 0;                                       \
  const std::uint16_t work = Masked(word);                                   \
  asm volatile(X87_ENTER "fldt %[x]\n\t" STORE " %[out]\n\t" X87_LEAVE       \
               : [saved] "=m"(saved), [status] "=m"(status), [out] "+m"(out) \
               : [work] "m"(work), [x] "m"(ix)                               \
               : "st");                                                      \
  return { out, FlagsOf(status) }

// The condition codes: C0 bit 8, C1 bit 9, C2 bit 10, C3 bit 14.
bool C0(std::uint16_t status) { return ((status >> 8) & 1U) != 0; }
bool C1(std::uint16_t status) { return ((status >> 9) & 1U) != 0; }
bool C2(std::uint16_t status) { return ((status >> 10) & 1U) != 0; }
bool C3(std::uint16_t status) { return ((status >> 14) & 1U) != 0; }

Comparison ComparisonOf(std::uint16_t status) {
  if (C3(status) && C2(status) && C0(status)) return Comparison::Unordered;
  if (C3(status)) return Comparison::Equal;
  if (C0(status)) return Comparison::Less;
  return Comparison::Greater;
}

// The remainder leaves C0 and C3 as they were when it rejects an operand,
// so a compare of 1 against 0 (greater: C3 = C2 = C0 = 0) clears them
// first. The status word is read straight after the remainder: the store
// that follows leaves the condition codes undefined.
#define X87_REMAINDER(OP)                                                               \
  Image ia = ToImage(a), ib = ToImage(b), out{};                                        \
  std::uint16_t saved = 0, status = 0;                                                  \
  const std::uint16_t work = Masked(word);                                              \
  asm volatile(X87_ENTER "fldz\n\tfld1\n\tfcompp\n\tfldt %[b]\n\tfldt %[a]\n\t" OP      \
                         "\n\tfnstsw %[status]\n\t"                                     \
                         "fstpt %[out]\n\tfstp %%st(0)\n\tfnclex\n\tfldcw %[saved]\n\t" \
               : [saved] "=m"(saved), [status] "=m"(status), [out] "=m"(out)            \
               : [work] "m"(work), [a] "m"(ia), [b] "m"(ib)                             \
               : "st", "st(1)");                                                        \
  const unsigned quotient =                                                             \
      (C0(status) ? 4U : 0U) | (C3(status) ? 2U : 0U) | (C1(status) ? 1U : 0U);         \
  return { FromImage(out), quotient, C2(status), FlagsOf(status) }

}  // namespace

void HardwareX87Engine::Reset() { asm volatile("fninit"); }

ControlWord HardwareX87Engine::CurrentControlWord() const {
  std::uint16_t bits = 0;
  asm volatile("fnstcw %0" : "=m"(bits));
  return ControlWord(bits);
}

void HardwareX87Engine::LoadControlWord(ControlWord word) {
  const std::uint16_t bits = word.Bits();
  asm volatile("fldcw %0" : : "m"(bits));
}

ExtendedResult HardwareX87Engine::LoadInt32(std::int32_t n, ControlWord word) const {
  Image out{};
  std::uint16_t saved = 0, status = 0;
  const std::uint16_t work = Masked(word);
  asm volatile(X87_ENTER "fildl %[n]\n\tfstpt %[out]\n\t" X87_LEAVE
               : [saved] "=m"(saved), [status] "=m"(status), [out] "=m"(out)
               : [work] "m"(work), [n] "m"(n)
               : "st");
  return {FromImage(out), FlagsOf(status)};
}

ExtendedResult HardwareX87Engine::LoadDouble(std::uint64_t bits, ControlWord word) const {
  Image out{};
  std::uint16_t saved = 0, status = 0;
  const std::uint16_t work = Masked(word);
  asm volatile(X87_ENTER "fldl %[bits]\n\tfstpt %[out]\n\t" X87_LEAVE
               : [saved] "=m"(saved), [status] "=m"(status), [out] "=m"(out)
               : [work] "m"(work), [bits] "m"(bits)
               : "st");
  return {FromImage(out), FlagsOf(status)};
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

ComparisonResult HardwareX87Engine::Compare(Extended80 a, Extended80 b, ControlWord word) const {
  Image ia = ToImage(a), ib = ToImage(b);
  std::uint16_t saved = 0, status = 0;
  const std::uint16_t work = Masked(word);
  asm volatile(X87_ENTER "fldt %[b]\n\tfldt %[a]\n\tfcompp\n\t" X87_LEAVE
               : [saved] "=m"(saved), [status] "=m"(status)
               : [work] "m"(work), [a] "m"(ia), [b] "m"(ib)
               : "st", "st(1)");
  return {ComparisonOf(status), FlagsOf(status)};
}

ExtendedResult HardwareX87Engine::RoundToIntegral(Extended80 x, ControlWord word) const {
  Image ix = ToImage(x), out{};
  std::uint16_t saved = 0, status = 0;
  const std::uint16_t work = Masked(word);
  asm volatile(X87_ENTER "fldt %[x]\n\tfrndint\n\tfstpt %[out]\n\t" X87_LEAVE
               : [saved] "=m"(saved), [status] "=m"(status), [out] "=m"(out)
               : [work] "m"(work), [x] "m"(ix)
               : "st");
  return {FromImage(out), FlagsOf(status)};
}

Int64Result HardwareX87Engine::StoreInt64(Extended80 x, ControlWord word) const {
  Image ix = ToImage(x);
  std::int64_t out = 0;
  std::uint16_t saved = 0, status = 0;
  const std::uint16_t work = Masked(word);
  asm volatile(X87_ENTER "fldt %[x]\n\tfistpll %[out]\n\t" X87_LEAVE
               : [saved] "=m"(saved), [status] "=m"(status), [out] "=m"(out)
               : [work] "m"(work), [x] "m"(ix)
               : "st");
  return {out, FlagsOf(status)};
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
  X87_STORE("fstps");
}

StoreResult HardwareX87Engine::StoreDouble(Extended80 x, ControlWord word) const {
  X87_STORE("fstpl");
}

StoreResult HardwareX87Engine::StoreInt16(Extended80 x, ControlWord word) const {
  X87_STORE("fistps");
}

StoreResult HardwareX87Engine::StoreInt32(Extended80 x, ControlWord word) const {
  X87_STORE("fistpl");
}

StoreResult HardwareX87Engine::StoreTruncatedInt16(Extended80 x, ControlWord word) const {
  X87_STORE("fisttps");
}

StoreResult HardwareX87Engine::StoreTruncatedInt32(Extended80 x, ControlWord word) const {
  X87_STORE("fisttpl");
}

StoreResult HardwareX87Engine::StoreTruncatedInt64(Extended80 x, ControlWord word) const {
  X87_STORE("fisttpll");
}

ComparisonResult HardwareX87Engine::UnorderedCompare(Extended80 a, Extended80 b,
                                                     ControlWord word) const {
  Image ia = ToImage(a), ib = ToImage(b);
  std::uint16_t saved = 0, status = 0;
  const std::uint16_t work = Masked(word);
  asm volatile(X87_ENTER "fldt %[b]\n\tfldt %[a]\n\tfucompp\n\t" X87_LEAVE
               : [saved] "=m"(saved), [status] "=m"(status)
               : [work] "m"(work), [a] "m"(ia), [b] "m"(ib)
               : "st", "st(1)");
  return {ComparisonOf(status), FlagsOf(status)};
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
  std::uint16_t saved = 0, status = 0;
  const std::uint16_t work = Masked(word);
  asm volatile(X87_ENTER
               "fldt %[x]\n\tfxtract\n\tfstpt %[significand]\n\t"
               "fstpt %[exponent]\n\t" X87_LEAVE
               : [saved] "=m"(saved), [status] "=m"(status), [exponent] "=m"(exponent),
                 [significand] "=m"(significand)
               : [work] "m"(work), [x] "m"(ix)
               : "st", "st(1)");
  return {FromImage(exponent), FromImage(significand), FlagsOf(status)};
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
  std::uint16_t saved = 0, status = 0;
  const std::uint16_t work = Masked(word);
  asm volatile(X87_ENTER
               "fldt %[x]\n\tfxam\n\tfnstsw %[status]\n\tfstp %%st(0)\n\t"
               "fnclex\n\tfldcw %[saved]\n\t"
               : [saved] "=m"(saved), [status] "=m"(status)
               : [work] "m"(work), [x] "m"(ix)
               : "st");
  // 101 (empty) and 111 cannot follow a load.
  static constexpr ValueClass kClasses[] = {ValueClass::Unsupported, ValueClass::NaN,
                                            ValueClass::Normal,      ValueClass::Infinity,
                                            ValueClass::Zero,        ValueClass::Unsupported,
                                            ValueClass::Denormal,    ValueClass::Unsupported};
  const unsigned code = (C3(status) ? 4U : 0U) | (C2(status) ? 2U : 0U) | (C0(status) ? 1U : 0U);
  return {kClasses[code], C1(status), FlagsOf(status)};
}

}  // namespace numeric
