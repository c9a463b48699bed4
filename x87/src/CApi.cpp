// The C interface: each call is the model's operation, with the status bits
// the instruction produces from a cleared status word. A call whose result
// the model's lies as (ExtendedResult, StoreResult, Int64Result) is the
// model's function reached by a jump; the compares, the extract and the
// loads' common cases are inline here; the remainders' C result is made
// where they are computed.
#include <bit>
#include <cstddef>

#include "CSignatures.h"
#include "model/Compare.h"
#include "model/Extract.h"
#include "model/ValueOperations.h"

namespace x87 {
namespace {

// The two structures hold the same bits, but FromBits takes the sign and exponent first, while
// x87_f80 lists the significand first.
Extended80 In(x87_f80 a) { return Extended80::FromBits(a.sign_exponent, a.significand); }
x87_f80 Out(Extended80 x) { return {x.significand, x.signExponent}; }
// The highest bit a caller passes is C3 (0x4000), so narrowing the status to 16 bits drops
// nothing.
x87_result Out(Extended80 x, unsigned status) {
  return {x.significand, x.signExponent, static_cast<std::uint16_t>(status)};
}

// The model rounds by the word's fields and takes every exception as masked.
ControlWord Word(std::uint16_t cw) { return ControlWord(cw); }

// The model's results lie as the C results do, the flags then C1 their
// status word (C1Bit), so that the C calls return them as they are (below).
static_assert(sizeof(ExtendedResult) == sizeof(x87_result) &&
              offsetof(ExtendedResult, signExponent) == offsetof(x87_result, sign_exponent) &&
              offsetof(ExtendedResult, flags) == offsetof(x87_result, status) &&
              offsetof(ExtendedResult, roundedUp) == offsetof(x87_result, status) + 1);
static_assert(sizeof(StoreResult) == sizeof(x87_bits_result) &&
              offsetof(StoreResult, flags) == offsetof(x87_bits_result, status) &&
              offsetof(StoreResult, roundedUp) == offsetof(x87_bits_result, status) + 1);
static_assert(sizeof(Int64Result) == sizeof(x87_bits_result) &&
              offsetof(Int64Result, flags) == offsetof(x87_bits_result, status) &&
              offsetof(Int64Result, roundedUp) == offsetof(x87_bits_result, status) + 1);
static_assert(std::bit_cast<std::uint8_t>(C1Bit(true)) == X87_C1 >> 8);

std::uint16_t Compared(const ComparisonResult& r) {
  static constexpr unsigned kCodes[] = {X87_C0, X87_C3, 0, X87_C0 | X87_C2 | X87_C3};
  return static_cast<std::uint16_t>(r.flags.Bits() | kCodes[static_cast<int>(r.outcome)]);
}

x87_result Extracted(const ExtractResult& r, x87_f80* significand) {
  if (significand != nullptr) *significand = Out(r.significand);
  return Out(r.exponent, r.flags.Bits());
}

// The transcendentals: C2 beside the flags and C1, out of range the
// operand unchanged.
unsigned ReducedStatus(X87Flags flags, bool roundedUp, bool outOfRange) {
  return flags.Bits() | (roundedUp ? X87_C1 : 0U) | (outOfRange ? X87_C2 : 0U);
}

x87_result Reduced(const ReducedResult& r) {
  return Out(Extended80::FromBits(r.signExponent, r.significand),
             ReducedStatus(r.flags, r.roundedUp, r.outOfRange));
}

// The sine as the result, the cosine through the pointer; out of range both
// are the operand.
x87_result ReducedPair(const ReducedPairResult& r, x87_f80* cosine) {
  if (cosine != nullptr) *cosine = Out(r.cosine);
  return Out(r.sine, ReducedStatus(r.flags, r.roundedUp, r.outOfRange));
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
#define X87_C_GIVEN_Comparison(r) Compared(r)
#define X87_C_GIVEN_Extract(r) Extracted(r, significand)
#define X87_C_GIVEN_Class(r) Examined(r)
#define X87_C_GIVEN_Reduced(r) Reduced(r)
#define X87_C_GIVEN_ReducedPushed(r) Reduced(r)
#define X87_C_GIVEN_ReducedPair(r) ReducedPair(r, cosine)
// A call whose result is made from the model's.
#define X87_C_CONVERTED(Method, c, Operands, Result)                         \
  X87_C_CALL(x87_, c, Operands, Result) {                                    \
    return X87_C_GIVEN_##Result(                                             \
        model::op::Method(X87_C_ARGUMENTS_##Operands, X87_C_WORD_##Result)); \
  }
// A compare, inline: the model's has no branch, and costs less than a call.
#define X87_C_COMPARED(Method, c, Operands, Result)                                 \
  X87_C_CALL(x87_, c, Operands, Result) {                                           \
    static_cast<void>(cw);                                                          \
    return Compared(model::CompareEncodings<X87_C_ORDERED_##Method>(In(a), In(b))); \
  }
// fxtract, inline: its two results go straight to their places.
#define X87_C_EXTRACTED(Method, c, Operands, Result)                     \
  X87_C_CALL(x87_, c, Operands, Result) {                                \
    static_cast<void>(cw);                                               \
    return Extracted(model::ExponentAndSignificand(In(a)), significand); \
  }
// fprem and fprem1: the model's remainder made the C result where it is
// computed, so that the call is a jump.
#define X87_C_REMAINDERED(Method, c, Operands, Result)                              \
  X87_C_CALL(x87_, c, Operands, Result) {                                           \
    static_cast<void>(cw);                                                          \
    return model::PartialRemainderWithStatus(In(a), In(b), X87_C_NEAREST_##Method); \
  }
#define X87_C_NEAREST_PartialRemainder false
#define X87_C_NEAREST_IeeePartialRemainder true
#define X87_C_ORDERED_Compare true
#define X87_C_ORDERED_UnorderedCompare false
// A call whose result is the model's as it lies: the model's function with
// the C call's parameters, reached by a jump, and the C call its other name.
// A compiler jumps only to a function of its own return type, and a call
// with a conversion after it costs more than the engine's virtual call.
// clang-format off
#define X87_C_AS_MODEL(Method, c, Operands, Result)                                             \
  static X87_RESULT_##Result x87_##c##_as_model(X87_C_OPERANDS_##Operands                      \
                                                    X87_C_AFTER_##Result) {                    \
    X87_C_BODY_##Operands(Method, Result)                                                       \
  }
// clang-format on
// Clang takes an alias only to a name as it mangles it: there the C call
// calls the model's function and returns its result as it lies.
#if defined(__clang__)
#define X87_C_NAMES_Two a, b
#define X87_C_NAMES_One a
#define X87_C_NAMES_YX y, x
#define X87_C_NAMES_I16 n
#define X87_C_NAMES_I32 n
#define X87_C_NAMES_I64 n
#define X87_C_NAMES_F32 bits
#define X87_C_NAMES_F64 bits
#define X87_C_AS_IS(Method, c, Operands, Result)                              \
  X87_C_AS_MODEL(Method, c, Operands, Result)                                 \
  X87_C_CALL(x87_, c, Operands, Result) {                                     \
    return std::bit_cast<X87_C_RESULT_##Result>(                              \
        x87_##c##_as_model(X87_C_NAMES_##Operands, cw));                      \
  }
#else
#define X87_C_AS_IS(Method, c, Operands, Result) \
  X87_C_AS_MODEL(Method, c, Operands, Result)    \
  X87_C_CALL(x87_, c, Operands, Result) __attribute__((alias("x87_" #c "_as_model")));
#endif
// The float and double loads' common case returned from here, as the
// model's engine does: returned through the model's inline function, its
// result would be taken apart and put together again where the two cases
// meet.
#define X87_C_BODY(Method, Operands, Result) \
  return model::op::Method(X87_C_ARGUMENTS_##Operands, X87_C_WORD_##Result);
#define X87_C_BODY_Two(Method, Result) X87_C_BODY(Method, Two, Result)
#define X87_C_BODY_One(Method, Result) X87_C_BODY(Method, One, Result)
#define X87_C_BODY_YX(Method, Result) X87_C_BODY(Method, YX, Result)
#define X87_C_BODY_I16(Method, Result) X87_C_BODY(Method, I16, Result)
#define X87_C_BODY_I32(Method, Result) X87_C_BODY(Method, I32, Result)
#define X87_C_BODY_I64(Method, Result) X87_C_BODY(Method, I64, Result)
#define X87_C_BODY_F32(Method, Result)       \
  static_cast<void>(cw);                     \
  if (model::IsNormalFloat(bits)) [[likely]] \
    return model::LoadNormalFloat(bits);     \
  return model::LoadFloatNotNormal(bits);
#define X87_C_BODY_F64(Method, Result)        \
  static_cast<void>(cw);                      \
  if (model::IsNormalDouble(bits)) [[likely]] \
    return model::LoadNormalDouble(bits);     \
  return model::LoadDoubleNotNormal(bits);
#define X87_C_DEFINE_Extended X87_C_AS_IS
#define X87_C_DEFINE_Int64 X87_C_AS_IS
#define X87_C_DEFINE_Store16 X87_C_AS_IS
#define X87_C_DEFINE_Store32 X87_C_AS_IS
#define X87_C_DEFINE_Store64 X87_C_AS_IS
#define X87_C_DEFINE_Comparison X87_C_COMPARED
#define X87_C_DEFINE_Remainder X87_C_REMAINDERED
#define X87_C_DEFINE_Extract X87_C_EXTRACTED
#define X87_C_DEFINE_Class X87_C_CONVERTED
#define X87_C_DEFINE_Reduced X87_C_CONVERTED
#define X87_C_DEFINE_ReducedPushed X87_C_CONVERTED
#define X87_C_DEFINE_ReducedPair X87_C_CONVERTED
#define X87_C_MODEL_CALL(Method, Case, name, c, Operands, Result, hardware) \
  X87_C_DEFINE_##Result(Method, c, Operands, Result)

extern "C" {

// GCC warns of an alias to a function of another type, which is what is
// meant here: the two types lie alike (asserted above).
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wattribute-alias"
#endif
X87_VALUE_OPERATIONS(X87_C_MODEL_CALL)
#pragma GCC diagnostic pop

const char* x87_version(void) {
#define X87_TEXT(n) #n
// The extra macro level is needed: # does not expand its argument, so X87_TEXT(X87_VERSION_MAJOR)
// alone would yield the macro's name. Passed through here, the numbers are expanded first and the
// adjacent literals join into "2.0.0".
#define X87_VERSION_TEXT(a, b, c) X87_TEXT(a) "." X87_TEXT(b) "." X87_TEXT(c)
  return X87_VERSION_TEXT(X87_VERSION_MAJOR, X87_VERSION_MINOR, X87_VERSION_PATCH);
}

}  // extern "C"
