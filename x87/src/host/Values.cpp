// The value calls of x87_hardware.h: each instruction alone on the host's
// unit, bracketed as a lone operation of the hardware engine is, with the
// status word read straight after it (the store that takes its result would
// set C1 again).
#include "CSignatures.h"
#include "host/Image.h"
#include "x87/ControlWord.h"
#include "x87/ValueOperations.h"
#include "x87/X87Flags.h"
#include "x87/x87_hardware.h"

namespace x87 {

using host::Image;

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

// One operand in st(0), replaced by the result; DEFINED the status bits
// the instruction sets.
#define X87_ALONE_ONE(OP, DEFINED)                                       \
  Image ia = ImageOf(a), out{};                                          \
  std::uint16_t status = 0;                                              \
  const Alone alone(cw);                                                 \
  asm volatile("fldt %[a]\n\t" OP "\n\tfnstsw %[status]\n\tfstpt %[out]" \
               : [status] "=m"(status), [out] "=m"(out)                  \
               : [a] "m"(ia)                                             \
               : "st");                                                  \
  return ResultOf(out, status, DEFINED)
#define X87_ALONE_UNARY(OP) X87_ALONE_ONE(OP, kFlagsAndC1)

#define X87_ALONE_LOAD(LOAD, VALUE)                                 \
  Image out{};                                                      \
  std::uint16_t status = 0;                                         \
  const Alone alone(cw);                                            \
  asm volatile(LOAD " %[value]\n\tfnstsw %[status]\n\tfstpt %[out]" \
               : [status] "=m"(status), [out] "=m"(out)             \
               : [value] "m"(VALUE)                                 \
               : "st");                                             \
  return ResultOf(out, status, kFlagsAndC1)

#define X87_ALONE_COMPARE(COMPARE)                                         \
  Image ia = ImageOf(a), ib = ImageOf(b);                                  \
  std::uint16_t status = 0;                                                \
  const Alone alone(cw);                                                   \
  asm volatile("fldt %[b]\n\tfldt %[a]\n\t" COMPARE "\n\tfnstsw %[status]" \
               : [status] "=m"(status)                                     \
               : [a] "m"(ia), [b] "m"(ib)                                  \
               : "st", "st(1)");                                           \
  return static_cast<std::uint16_t>(status & kAllCodes)

// x stored to memory by STORE, which pops it.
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

// OP leaves two values: fxtract the significand in st(0), the exponent in
// st(1), the result and the value through the pointer.
#define X87_ALONE_PAIR(OP)                                                                         \
  Image ia = ImageOf(a), exponent{}, fraction{};                                                   \
  std::uint16_t status = 0;                                                                        \
  const Alone alone(cw);                                                                           \
  asm volatile("fldt %[a]\n\t" OP "\n\tfnstsw %[status]\n\tfstpt %[fraction]\n\tfstpt %[exponent]" \
               : [status] "=m"(status), [exponent] "=m"(exponent), [fraction] "=m"(fraction)       \
               : [a] "m"(ia)                                                                       \
               : "st", "st(1)");                                                                   \
  if (significand != nullptr) *significand = {fraction.significand, fraction.signExponent};        \
  return ResultOf(exponent, status, kFlagsAndC1)

// st(0) = x, st(1) = y; OP leaves its result in st(1) and pops.
#define X87_ALONE_POPPING(OP)                                                \
  Image ix = ImageOf(x), iy = ImageOf(y), out{};                             \
  std::uint16_t status = 0;                                                  \
  const Alone alone(cw);                                                     \
  asm volatile("fldt %[y]\n\tfldt %[x]\n\t" OP "\n\tfnstsw %[status]\n\tfstpt %[out]" \
               : [status] "=m"(status), [out] "=m"(out)                      \
               : [x] "m"(ix), [y] "m"(iy)                                    \
               : "st", "st(1)");                                             \
  return ResultOf(out, status, kFlagsAndC1)

// The trigonometric ones with C2: out of range they leave st(0) as it was
// and push nothing. fptan pushes its 1.0 over the tangent, popped unread.
constexpr std::uint16_t kFlagsC1C2 = kFlagsAndC1 | 0x0400;
#define X87_ALONE_REDUCED(OP) X87_ALONE_ONE(OP, kFlagsC1C2)
#define X87_ALONE_REDUCED_PUSHED(OP)                                                           \
  Image ia = ImageOf(a), out{};                                                                \
  std::uint16_t status = 0;                                                                    \
  const Alone alone(cw);                                                                       \
  asm volatile("fldt %[a]\n\t" OP                                                              \
               "\n\tfnstsw %%ax\n\ttestb $4, %%ah\n\tjnz 1f\n\tfstp %%st(0)\n1:\n\tfstpt %[out]" \
               : "=&a"(status), [out] "=m"(out)                                                \
               : [a] "m"(ia)                                                                   \
               : "st", "st(1)", "cc");                                                         \
  return ResultOf(out, status, kFlagsC1C2)
// fsincos: the sine in st(1), the cosine in st(0); out of range the
// operand alone, which stands for both.
#define X87_ALONE_REDUCED_PAIR(OP)                                                             \
  Image ia = ImageOf(a), sine{}, cos{};                                                        \
  std::uint16_t status = 0;                                                                    \
  const Alone alone(cw);                                                                       \
  asm volatile("fldt %[a]\n\t" OP                                                              \
               "\n\tfnstsw %%ax\n\tfstpt %[cos]\n\ttestb $4, %%ah\n\tjnz 1f\n\tfstpt %[sine]\n1:" \
               : "=&a"(status), [sine] "=m"(sine), [cos] "=m"(cos)                             \
               : [a] "m"(ia)                                                                   \
               : "st", "st(1)", "cc");                                                         \
  if ((status & 0x0400) != 0) sine = cos;                                                      \
  if (cosine != nullptr) *cosine = {cos.significand, cos.signExponent};                        \
  return ResultOf(sine, status, kFlagsC1C2)

// fxam takes no word: the power-on one.
#define X87_ALONE_CLASS(OP)                                              \
  Image ia = ImageOf(a);                                                 \
  std::uint16_t status = 0;                                              \
  const Alone alone(ControlWord::kPowerOn);                              \
  asm volatile("fldt %[a]\n\t" OP "\n\tfnstsw %[status]\n\tfstp %%st(0)" \
               : [status] "=m"(status)                                   \
               : [a] "m"(ia)                                             \
               : "st");                                                  \
  return static_cast<std::uint16_t>(status & kAllCodes)

// Each entry's hardware form, run the way its result's form says.
#define X87_ALONE_Extended(Operands, OP) X87_ALONE_EXTENDED_##Operands(OP)
#define X87_ALONE_EXTENDED_Two(OP) X87_ALONE_BINARY(OP, kFlagsAndC1)
#define X87_ALONE_EXTENDED_One(OP) X87_ALONE_UNARY(OP)
#define X87_ALONE_EXTENDED_YX(OP) X87_ALONE_POPPING(OP)
#define X87_ALONE_EXTENDED_I16(OP) X87_ALONE_LOAD(OP, n)
#define X87_ALONE_EXTENDED_I32(OP) X87_ALONE_LOAD(OP, n)
#define X87_ALONE_EXTENDED_I64(OP) X87_ALONE_LOAD(OP, n)
#define X87_ALONE_EXTENDED_F32(OP) X87_ALONE_LOAD(OP, bits)
#define X87_ALONE_EXTENDED_F64(OP) X87_ALONE_LOAD(OP, bits)
#define X87_ALONE_Int64(Operands, OP) X87_ALONE_STORE(OP)
#define X87_ALONE_Store16(Operands, OP) X87_ALONE_STORE(OP)
#define X87_ALONE_Store32(Operands, OP) X87_ALONE_STORE(OP)
#define X87_ALONE_Store64(Operands, OP) X87_ALONE_STORE(OP)
#define X87_ALONE_Comparison(Operands, OP) X87_ALONE_COMPARE(OP)
// As the engine's remainders: a compare first clears C0 and C3, which the
// remainder leaves as they were when it rejects an operand.
#define X87_ALONE_Remainder(Operands, OP) \
  X87_ALONE_BINARY("fldz\n\tfld1\n\tfcompp\n\t" OP, kAllCodes)
#define X87_ALONE_Extract(Operands, OP) X87_ALONE_PAIR(OP)
#define X87_ALONE_Class(Operands, OP) X87_ALONE_CLASS(OP)
#define X87_ALONE_Reduced(Operands, OP) X87_ALONE_REDUCED(OP)
#define X87_ALONE_ReducedPushed(Operands, OP) X87_ALONE_REDUCED_PUSHED(OP)
#define X87_ALONE_ReducedPair(Operands, OP) X87_ALONE_REDUCED_PAIR(OP)
#define X87_HOST_CALL(Method, Case, name, c, Operands, Result, hardware) \
  X87_C_CALL(x87_hw_, c, Operands, Result) { X87_ALONE_##Result(Operands, hardware); }

extern "C" {

X87_VALUE_OPERATIONS(X87_HOST_CALL)

}  // extern "C"

}  // namespace x87
