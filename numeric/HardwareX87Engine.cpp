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
  // Condition codes C3 (bit 14), C2 (bit 10), C0 (bit 8).
  const bool c3 = (status >> 14) & 1U, c2 = (status >> 10) & 1U, c0 = (status >> 8) & 1U;
  Comparison outcome = Comparison::Greater;
  if (c3 && c2 && c0) {
    outcome = Comparison::Unordered;
  } else if (c3) {
    outcome = Comparison::Equal;
  } else if (c0) {
    outcome = Comparison::Less;
  }
  return {outcome, FlagsOf(status)};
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

}  // namespace numeric
