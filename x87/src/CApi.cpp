// The C interface: each call is the model's operation, with the status bits
// the instruction produces from a cleared status word. The loads' and the
// integer stores' common cases are inline here, as in the model's engine,
// so that they cost one call.
#include "model/Arithmetic.h"
#include "model/Load.h"
#include "model/StoreInteger.h"
#include "x87/x87.h"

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

// The flags already sit at their status word positions and need no shift: an inexact result
// rounded up gives 0x20 | 0x200 = 0x220.
unsigned StatusOf(X87Flags flags, bool roundedUp) {
  return flags.Bits() | (roundedUp ? X87_C1 : 0U);
}

x87_result Rounded(const ExtendedResult& r) { return Out(r.value(), StatusOf(r.flags, r.roundedUp)); }

x87_bits_result Stored(const StoreResult& r) {
  return {r.bits, static_cast<std::uint16_t>(StatusOf(r.flags, r.roundedUp))};
}

// The outcome's numeric value indexes the table, so the entries must stay in the enumeration's
// order: less, equal, greater, unordered. An unordered compare that raises invalid gives 0x4500 |
// 0x01 = 0x4501.
std::uint16_t Compared(ComparisonResult r) {
  static constexpr unsigned kCodes[] = {X87_C0, X87_C3, 0, X87_C0 | X87_C2 | X87_C3};
  return static_cast<std::uint16_t>(r.flags.Bits() | kCodes[static_cast<int>(r.outcome)]);
}

// Here C1 carries a quotient bit rather than the rounding direction, so the status is put together
// without StatusOf.
x87_result Remainder(x87_f80 a, x87_f80 b, bool nearest) {
  const RemainderResult r = model::PartialRemainder(In(a), In(b), nearest);
  // The quotient's low three bits scatter: bit 2 to C0, bit 1 to C3, bit 0 to C1. For 17 rem 3
  // truncated, the quotient 5 (binary 101) sets C0 and C1, 0x300.
  const unsigned codes = ((r.quotient & 4U) != 0 ? X87_C0 : 0U) |
                         ((r.quotient & 2U) != 0 ? X87_C3 : 0U) |
                         ((r.quotient & 1U) != 0 ? X87_C1 : 0U) | (r.incomplete ? X87_C2 : 0U);
  return Out(r.value(), r.flags.Bits() | codes);
}

}  // namespace
}  // namespace x87

using namespace x87;

extern "C" {

x87_result x87_fadd(x87_f80 a, x87_f80 b, uint16_t cw) {
  return Rounded(model::Add(In(a), In(b), Word(cw)));
}
x87_result x87_fsub(x87_f80 a, x87_f80 b, uint16_t cw) {
  return Rounded(model::Subtract(In(a), In(b), Word(cw)));
}
x87_result x87_fmul(x87_f80 a, x87_f80 b, uint16_t cw) {
  return Rounded(model::Multiply(In(a), In(b), Word(cw)));
}
x87_result x87_fdiv(x87_f80 a, x87_f80 b, uint16_t cw) {
  return Rounded(model::Divide(In(a), In(b), Word(cw)));
}
// A partial remainder is exact, so the control word has no say in it and is left unnamed.
x87_result x87_fprem(x87_f80 a, x87_f80 b, uint16_t) { return Remainder(a, b, false); }
x87_result x87_fprem1(x87_f80 a, x87_f80 b, uint16_t) { return Remainder(a, b, true); }
// Scaling can overflow or underflow, so unlike the remainders it needs the word's rounding.
x87_result x87_fscale(x87_f80 a, x87_f80 b, uint16_t cw) {
  return Rounded(model::Scale(In(a), In(b), Word(cw)));
}

x87_result x87_fsqrt(x87_f80 a, uint16_t cw) { return Rounded(model::SquareRoot(In(a), Word(cw))); }
x87_result x87_frndint(x87_f80 a, uint16_t cw) {
  return Rounded(model::RoundToIntegral(In(a), Word(cw)));
}
// Only the sign can change, so there is no rounding to report and C1 stays 0.
x87_result x87_fabs(x87_f80 a, uint16_t) {
  const ExtendedResult r = model::Absolute(In(a));
  return Out(r.value(), r.flags.Bits());
}
x87_result x87_fchs(x87_f80 a, uint16_t) {
  const ExtendedResult r = model::ChangeSign(In(a));
  return Out(r.value(), r.flags.Bits());
}
// A null pointer just drops the significand; the exponent and flags are returned either way.
x87_result x87_fxtract(x87_f80 a, uint16_t, x87_f80* significand) {
  const ExtractResult r = model::Extract(In(a));
  if (significand != nullptr) *significand = Out(r.significand);
  return Out(r.exponent, r.flags.Bits());
}

uint16_t x87_fcom(x87_f80 a, x87_f80 b, uint16_t) { return Compared(model::Compare(In(a), In(b))); }
uint16_t x87_fucom(x87_f80 a, x87_f80 b, uint16_t) {
  return Compared(model::UnorderedCompare(In(a), In(b)));
}
uint16_t x87_fxam(x87_f80 a) {
  // C3 C2 C0 by class, in the order of ValueClass.
  static constexpr unsigned kCodes[] = {0,      X87_C0,         X87_C2, X87_C2 | X87_C0,
                                        X87_C3, X87_C3 | X87_C2};
  // Minus zero, for example, gives C3 | C1 = 0x4200.
  const ExamineResult r = model::Examine(In(a));
  return static_cast<std::uint16_t>(kCodes[static_cast<int>(r.kind)] | (r.negative ? X87_C1 : 0U));
}

// IsNormal is not told the width, so a normal value too large for 16 bits, such as 40000, also
// reaches StoreNarrow, which must handle it. Zeros, infinities, NaNs and other values that are not
// normal take the general call.
x87_bits_result x87_fist16(x87_f80 a, uint16_t cw) {
  if (model::IsNormal(In(a))) [[likely]]
    return Stored(model::StoreNarrow<16>(In(a), Word(cw).Rounding()));
  return Stored(model::StoreInt16(In(a), Word(cw)));
}
x87_bits_result x87_fist32(x87_f80 a, uint16_t cw) {
  if (model::IsNormal(In(a))) [[likely]]
    return Stored(model::StoreNarrow<32>(In(a), Word(cw).Rounding()));
  return Stored(model::StoreInt32(In(a), Word(cw)));
}
// The 64-bit store has no inline case: every operand goes through the general routine.
x87_bits_result x87_fist64(x87_f80 a, uint16_t cw) {
  return Stored(model::StoreInteger(In(a), 64, false, Word(cw)));
}
// Truncation ignores the rounding control, so the word is unnamed. Unlike IsNormal above, this
// test depends on the width: StoreTruncated<16> may be called only once it has passed, and
// everything else goes to the full routine.
x87_bits_result x87_fisttp16(x87_f80 a, uint16_t) {
  if (model::TruncatesInRange<16>(In(a))) [[likely]]
    return Stored(model::StoreTruncated<16>(In(a)));
  return Stored(model::StoreTruncatedInt16(In(a)));
}
x87_bits_result x87_fisttp32(x87_f80 a, uint16_t) {
  if (model::TruncatesInRange<32>(In(a))) [[likely]]
    return Stored(model::StoreTruncated<32>(In(a)));
  return Stored(model::StoreTruncatedInt32(In(a)));
}
x87_bits_result x87_fisttp64(x87_f80 a, uint16_t) {
  if (model::TruncatesInRange<64>(In(a))) [[likely]]
    return Stored(model::StoreTruncated<64>(In(a)));
  return Stored(model::StoreTruncatedInt64(In(a)));
}
x87_bits_result x87_fst32(x87_f80 a, uint16_t cw) {
  return Stored(model::StoreFloat(In(a), Word(cw)));
}
x87_bits_result x87_fst64(x87_f80 a, uint16_t cw) {
  return Stored(model::StoreDouble(In(a), Word(cw)));
}

// A normal float widens exactly, so its status is a plain 0: 0x3F800000 (1.0) becomes exponent
// 0x3FFF with significand 0x8000000000000000. Only the other encodings can raise flags, such as
// denormal or, for a signalling NaN, invalid.
x87_result x87_fld32(uint32_t bits, uint16_t) {
  if (model::IsNormalFloat(bits)) [[likely]]
    return Out(model::LoadNormalFloat(bits).value(), 0);
  const ExtendedResult r = model::LoadFloatNotNormal(bits);
  return Out(r.value(), r.flags.Bits());
}
x87_result x87_fld64(uint64_t bits, uint16_t) {
  if (model::IsNormalDouble(bits)) [[likely]]
    return Out(model::LoadNormalDouble(bits).value(), 0);
  const ExtendedResult r = model::LoadDoubleNotNormal(bits);
  return Out(r.value(), r.flags.Bits());
}
// The 64-bit significand holds the magnitude of any integer up to 64 bits, -2^63 included, so
// these three loads never round and report 0.
x87_result x87_fild16(int16_t n, uint16_t) { return Out(model::LoadInt16(n).value(), 0); }
x87_result x87_fild32(int32_t n, uint16_t) { return Out(model::LoadInt32(n).value(), 0); }
x87_result x87_fild64(int64_t n, uint16_t) { return Out(model::LoadInt64(n).value(), 0); }

const char* x87_version(void) {
#define X87_TEXT(n) #n
// The extra macro level is needed: # does not expand its argument, so X87_TEXT(X87_VERSION_MAJOR)
// alone would yield the macro's name. Passed through here, the numbers are expanded first and the
// adjacent literals join into "2.0.0".
#define X87_VERSION_TEXT(a, b, c) X87_TEXT(a) "." X87_TEXT(b) "." X87_TEXT(c)
  return X87_VERSION_TEXT(X87_VERSION_MAJOR, X87_VERSION_MINOR, X87_VERSION_PATCH);
}

}  // extern "C"
