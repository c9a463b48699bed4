#pragma once

#include <cstdint>
#include <string_view>

#include "x87/ControlWord.h"
#include "x87/Extended80.h"
#include "x87/ValueOperations.h"
#include "x87/X87Flags.h"

namespace x87 {

// The condition code C1 as a result holds it: true or false, kept as the
// status word's bit 9 in the byte above the flags, so that a result lies
// in memory and in registers as the C interface's does (x87_result,
// x87_bits_result: the flags then C1 are its status word) and a C call
// returns the model's result as it is.
class C1Bit {
 public:
  C1Bit() = default;
  constexpr C1Bit(bool set) : bits_(set ? kSet : 0) {}
  constexpr operator bool() const { return bits_ != 0; }

 private:
  static constexpr std::uint8_t kSet = 0x02;  // C1, 0x0200, in the status word's high byte
  std::uint8_t bits_;
};

// `roundedUp` is the condition code C1 after an operation that rounds: with
// the precision flag, whether the result is the exact one rounded up in
// magnitude. Without it, and after the operations that never round, false.
// The value's fields lie flat, as in the C interface's x87_result: 16 bytes,
// which come back in two registers on x86-64 rather than through memory.
struct ExtendedResult {
  std::uint64_t significand = 0;
  std::uint16_t signExponent = 0;
  X87Flags flags;
  C1Bit roundedUp = false;

  ExtendedResult() = default;
  constexpr ExtendedResult(Extended80 result, X87Flags raised = {}, bool up = false)
      : significand(result.significand),
        signExponent(result.signExponent),
        flags(raised),
        roundedUp(up) {}
  constexpr Extended80 value() const { return Extended80::FromBits(signExponent, significand); }
};

struct Int64Result {
  std::int64_t value;
  X87Flags flags;
  C1Bit roundedUp = false;
};

enum class Comparison { Less, Equal, Greater, Unordered };

struct ComparisonResult {
  Comparison outcome;
  X87Flags flags;
};

// What a store to a float, double or integer in memory writes, in the low
// 2, 4 or 8 bytes.
struct StoreResult {
  std::uint64_t bits;
  X87Flags flags;
  C1Bit roundedUp = false;
};

// The partial remainder with the low three bits of its quotient (the
// condition codes C0, C3, C1) and whether the reduction is incomplete (C2);
// flat in 16 bytes, as ExtendedResult.
struct RemainderResult {
  std::uint64_t significand = 0;
  std::uint16_t signExponent = 0;
  std::uint8_t quotient = 0;
  bool incomplete = false;
  X87Flags flags;

  RemainderResult() = default;
  constexpr RemainderResult(Extended80 result, unsigned quotientBits, bool partial, X87Flags raised)
      : significand(result.significand),
        signExponent(result.signExponent),
        quotient(static_cast<std::uint8_t>(quotientBits)),
        incomplete(partial),
        flags(raised) {}
  constexpr Extended80 value() const { return Extended80::FromBits(signExponent, significand); }
};

// The two results of splitting a value into its exponent and significand.
struct ExtractResult {
  Extended80 exponent;
  Extended80 significand;
  X87Flags flags;
};

// A trigonometric instruction's result with C2 (`outOfRange`): set for an
// operand of magnitude 2^63 or more, which the processor leaves as it is,
// raising nothing; then the result is that operand. Flat in 16 bytes, as
// ExtendedResult.
struct ReducedResult {
  std::uint64_t significand = 0;
  std::uint16_t signExponent = 0;
  X87Flags flags;
  bool roundedUp = false;
  bool outOfRange = false;

  ReducedResult() = default;
  constexpr ReducedResult(const ExtendedResult& r, bool c2)
      : significand(r.significand),
        signExponent(r.signExponent),
        flags(r.flags),
        roundedUp(r.roundedUp),
        outOfRange(c2) {}
  constexpr Extended80 value() const { return Extended80::FromBits(signExponent, significand); }
};

// fsincos's two results, the sine and the cosine pushed over it, with the
// flags of both and C1 as the sine's rounding. Out of range (C2), nothing
// is pushed: both are the operand, as it was left.
struct ReducedPairResult {
  Extended80 sine;
  Extended80 cosine;
  X87Flags flags;
  bool roundedUp = false;
  bool outOfRange = false;
};

// The classes that the examine instruction tells apart.
enum class ValueClass { Unsupported, NaN, Normal, Infinity, Zero, Denormal };

struct ExamineResult {
  ValueClass kind;
  bool negative;
  X87Flags flags;
};

// How a series of operations reports flags: each operation its own, or
// none, the series keeping every flag raised since it opened (as the status
// word does), read once when asked for. C1 (roundedUp) is reported only
// where flags are: it is no flag that the status word keeps.
enum class SeriesFlags { PerOperation, Accumulated };

// One x87 unit: each operation runs under the control word it is given with
// every exception masked, and returns the masked result with the flags it
// raised, as the hardware reports them. Deciding which flags fail is the
// caller's business. The unit's own standing control word is left as it was.
//
// Operations run one by one, or in a series (X87Series) that sets the unit
// up once for all of them; the results are the same either way.
class X87Engine {
 public:
  virtual ~X87Engine() = default;

  virtual std::string_view Name() const = 0;

  // Called by X87Series. A series may open inside another; the outermost
  // decides how flags are reported. While one is open, the standing control
  // word is what CurrentControlWord, LoadControlWord and Reset act on.
  virtual void OpenSeries(SeriesFlags flags) const = 0;
  virtual void CloseSeries() const = 0;
  // In a series that accumulates, every flag raised since it opened;
  // otherwise none.
  virtual X87Flags AccumulatedFlags() const = 0;

  // Put the unit in its power-on state (control word 037F, no flags).
  virtual void Reset() = 0;
  virtual ControlWord CurrentControlWord() const = 0;
  virtual void LoadControlWord(ControlWord word) = 0;

  // Each value operation of the list (ValueOperations.h), pure virtual.
#define X87_ENGINE_PURE(Method, Case, name, c, Operands, Result, hardware) \
  virtual X87_ENGINE_FUNCTION(Method, Operands, Result) = 0;
  X87_VALUE_OPERATIONS(X87_ENGINE_PURE)
#undef X87_ENGINE_PURE
};

}  // namespace x87
