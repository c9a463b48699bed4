// The C interface: each call is the model's operation, with the status bits
// the instruction produces from a cleared status word. The loads' and the
// integer stores' common cases are inline here, as in the model's engine,
// so that they cost one call.
#include "CSignatures.h"
#include "model/ValueOperations.h"

namespace x87 {
namespace {

Extended80 In(x87_f80 a) { return Extended80::FromBits(a.sign_exponent, a.significand); }
x87_f80 Out(Extended80 x) { return {x.significand, x.signExponent}; }
x87_result Out(Extended80 x, unsigned status) {
  return {x.significand, x.signExponent, static_cast<std::uint16_t>(status)};
}

// The model rounds by the word's fields and takes every exception as masked.
ControlWord Word(std::uint16_t cw) { return ControlWord(cw); }

unsigned StatusOf(X87Flags flags, bool roundedUp) {
  return flags.Bits() | (roundedUp ? X87_C1 : 0U);
}

x87_result Rounded(const ExtendedResult& r) {
  return Out(r.value(), StatusOf(r.flags, r.roundedUp));
}

x87_bits_result Stored(const StoreResult& r) {
  return {r.bits, static_cast<std::uint16_t>(StatusOf(r.flags, r.roundedUp))};
}

std::uint16_t Compared(const ComparisonResult& r) {
  static constexpr unsigned kCodes[] = {X87_C0, X87_C3, 0, X87_C0 | X87_C2 | X87_C3};
  return static_cast<std::uint16_t>(r.flags.Bits() | kCodes[static_cast<int>(r.outcome)]);
}

x87_result Remaindered(const RemainderResult& r) {
  const unsigned codes = ((r.quotient & 4U) != 0 ? X87_C0 : 0U) |
                         ((r.quotient & 2U) != 0 ? X87_C3 : 0U) |
                         ((r.quotient & 1U) != 0 ? X87_C1 : 0U) | (r.incomplete ? X87_C2 : 0U);
  return Out(r.value(), r.flags.Bits() | codes);
}

x87_bits_result Stored(const Int64Result& r) {
  return {static_cast<std::uint64_t>(r.value),
          static_cast<std::uint16_t>(StatusOf(r.flags, r.roundedUp))};
}

x87_result Extracted(const ExtractResult& r, x87_f80* significand) {
  if (significand != nullptr) *significand = Out(r.significand);
  return Out(r.exponent, r.flags.Bits());
}

// C2 beside the flags and C1: out of range, the operand unchanged.
x87_result Reduced(const ReducedResult& r) {
  return Out(r.value(), StatusOf(r.flags, r.roundedUp) | (r.outOfRange ? X87_C2 : 0U));
}

// The sine as the result, the cosine through the pointer; out of range both
// are the operand.
x87_result ReducedPair(const ReducedPairResult& r, x87_f80* cosine) {
  if (cosine != nullptr) *cosine = Out(r.cosine);
  return Out(r.sine, StatusOf(r.flags, r.roundedUp) | (r.outOfRange ? X87_C2 : 0U));
}

std::uint16_t Examined(const ExamineResult& r) {
  // C3 C2 C0 by class, in the order of ValueClass.
  static constexpr unsigned kCodes[] = {0,      X87_C0,         X87_C2, X87_C2 | X87_C0,
                                        X87_C3, X87_C3 | X87_C2};
  return static_cast<std::uint16_t>(kCodes[static_cast<int>(r.kind)] | (r.negative ? X87_C1 : 0U));
}

}  // namespace
}  // namespace x87

using namespace x87;

// An entry's operands and word as its model function takes them, and its
// result as the call gives it.
#define X87_C_ARGUMENTS_Two In(a), In(b)
#define X87_C_ARGUMENTS_One In(a)
#define X87_C_ARGUMENTS_YX In(y), In(x)
#define X87_C_ARGUMENTS_I16 n
#define X87_C_ARGUMENTS_I32 n
#define X87_C_ARGUMENTS_I64 n
#define X87_C_ARGUMENTS_F32 bits
#define X87_C_ARGUMENTS_F64 bits
#define X87_C_WORD_Extended Word(cw)
#define X87_C_WORD_Int64 Word(cw)
#define X87_C_WORD_Store16 Word(cw)
#define X87_C_WORD_Store32 Word(cw)
#define X87_C_WORD_Store64 Word(cw)
#define X87_C_WORD_Comparison Word(cw)
#define X87_C_WORD_Remainder Word(cw)
#define X87_C_WORD_Extract Word(cw)
#define X87_C_WORD_Class ControlWord(ControlWord::kPowerOn)
#define X87_C_WORD_Reduced Word(cw)
#define X87_C_WORD_ReducedPushed Word(cw)
#define X87_C_WORD_ReducedPair Word(cw)
#define X87_C_GIVEN_Extended(r) Rounded(r)
#define X87_C_GIVEN_Int64(r) Stored(r)
#define X87_C_GIVEN_Store16(r) Stored(r)
#define X87_C_GIVEN_Store32(r) Stored(r)
#define X87_C_GIVEN_Store64(r) Stored(r)
#define X87_C_GIVEN_Comparison(r) Compared(r)
#define X87_C_GIVEN_Remainder(r) Remaindered(r)
#define X87_C_GIVEN_Extract(r) Extracted(r, significand)
#define X87_C_GIVEN_Class(r) Examined(r)
#define X87_C_GIVEN_Reduced(r) Reduced(r)
#define X87_C_GIVEN_ReducedPushed(r) Reduced(r)
#define X87_C_GIVEN_ReducedPair(r) ReducedPair(r, cosine)
#define X87_C_MODEL_CALL(Method, Case, name, c, Operands, Result, hardware)  \
  X87_C_CALL(x87_, c, Operands, Result) {                                    \
    return X87_C_GIVEN_##Result(                                             \
        model::op::Method(X87_C_ARGUMENTS_##Operands, X87_C_WORD_##Result)); \
  }

extern "C" {

X87_VALUE_OPERATIONS(X87_C_MODEL_CALL)

const char* x87_version(void) {
#define X87_TEXT(n) #n
#define X87_VERSION_TEXT(a, b, c) X87_TEXT(a) "." X87_TEXT(b) "." X87_TEXT(c)
  return X87_VERSION_TEXT(X87_VERSION_MAJOR, X87_VERSION_MINOR, X87_VERSION_PATCH);
}

}  // extern "C"
