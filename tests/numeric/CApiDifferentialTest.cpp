// The C interface against the machine's own x87, called the same way:
// every operation of x87.h under all twelve precision and rounding pairs on
// seeded random operands, results and status bits alike (the flags, C1 and,
// where the instruction sets them, C0 C2 C3).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "conformance/ControlLists.h"
#include "conformance/OperandMix.h"
#include "conformance/TranscendentalMix.h"
#include "x87/HardwareX87Engine.h"
#include "x87/x87.h"
#include "x87/x87_hardware.h"

namespace {

using conformance::Op;

// The C struct has the significand first, the reverse of FromBits's argument order.
x87_f80 F80(x87::Extended80 x) { return {x.significand, x.signExponent}; }

// Both sides' results for one case, as comparable text.
struct Sides {
  // Text compares value and status in one step and serves as the failure message too. In
  // Transcendental, model holds the hardware engine's answer and hardware the C call's.
  std::string model, hardware;
};

// One overload per result type of the C interface, so X87_BOTH can show what any operation
// returns. The longest text here is 33 characters, within the buffer with its terminating zero.
std::string Shown(x87_result r) {
  char text[48];
  std::snprintf(text, sizeof text, "%04X:%016llX status %04X", r.sign_exponent,
                static_cast<unsigned long long>(r.significand), r.status);
  return text;
}
std::string Shown(x87_bits_result r) {
  char text[40];
  std::snprintf(text, sizeof text, "%016llX status %04X", static_cast<unsigned long long>(r.bits),
                r.status);
  return text;
}
// For comparisons and fxam, which return a status and no value.
std::string Shown(std::uint16_t status) {
  char text[16];
  std::snprintf(text, sizeof text, "status %04X", status);
  return text;
}

// Runs one case through the model's function and the hardware's with the same operands and control
// word.
Sides Call(const conformance::Case& c) {
  const x87_f80 a = F80(c.a), b = F80(c.b);
  const auto cw = static_cast<uint16_t>(c.Word().Bits());
// Pastes each prefix onto the function's name, so fadd(a, b, cw) becomes x87_fadd(a, b, cw) and
// x87_hw_fadd(a, b, cw). The expansion is a return statement, which is why the cases below have no
// break.
#define X87_BOTH(CALL) \
  return { Shown(x87_##CALL), Shown(x87_hw_##CALL) }
  switch (c.op) {
    case Op::Add:
      X87_BOTH(fadd(a, b, cw));
    case Op::Sub:
      X87_BOTH(fsub(a, b, cw));
    case Op::Mul:
      X87_BOTH(fmul(a, b, cw));
    case Op::Div:
      X87_BOTH(fdiv(a, b, cw));
    case Op::Prem:
      X87_BOTH(fprem(a, b, cw));
    case Op::Prem1:
      X87_BOTH(fprem1(a, b, cw));
    case Op::Scale:
      X87_BOTH(fscale(a, b, cw));
    case Op::Sqrt:
      X87_BOTH(fsqrt(a, cw));
    case Op::Rint:
      X87_BOTH(frndint(a, cw));
    case Op::Abs:
      X87_BOTH(fabs(a, cw));
    case Op::Chs:
      X87_BOTH(fchs(a, cw));
    case Op::Cmp:
      X87_BOTH(fcom(a, b, cw));
    case Op::Ucom:
      X87_BOTH(fucom(a, b, cw));
    case Op::Xam:
      X87_BOTH(fxam(a));
    case Op::Fist16:
      X87_BOTH(fist16(a, cw));
    case Op::Fist32:
      X87_BOTH(fist32(a, cw));
    case Op::Fist:
      X87_BOTH(fist64(a, cw));
    case Op::Fisttp16:
      X87_BOTH(fisttp16(a, cw));
    case Op::Fisttp32:
      X87_BOTH(fisttp32(a, cw));
    case Op::Fisttp64:
      X87_BOTH(fisttp64(a, cw));
    case Op::ToF32:
      X87_BOTH(fst32(a, cw));
    case Op::ToF64:
      X87_BOTH(fst64(a, cw));
    case Op::FromF32:
      // Operands that are not 80-bit come in raw, of which the cast keeps the low bits.
      X87_BOTH(fld32(static_cast<uint32_t>(c.raw), cw));
    case Op::FromF64:
      X87_BOTH(fld64(c.raw, cw));
    case Op::FromI16:
      // The cast also restores the sign: raw 0xFFFF is loaded as -1.
      X87_BOTH(fild16(static_cast<int16_t>(c.raw), cw));
    case Op::FromI32:
      X87_BOTH(fild32(static_cast<int32_t>(c.raw), cw));
    case Op::FromI64:
      X87_BOTH(fild64(static_cast<int64_t>(c.raw), cw));
    // fxtract has two results, the exponent returned and the significand through a pointer, so the
    // macro does not fit. The significand is shown with status 0 as a filler; the real status is
    // in the first part.
    case Op::Xtract: {
      x87_f80 modelSignificand{}, hardwareSignificand{};
      const x87_result model = x87_fxtract(a, cw, &modelSignificand);
      const x87_result hardware = x87_hw_fxtract(a, cw, &hardwareSignificand);
      return {
          Shown(model) + " " +
              Shown(x87_result{modelSignificand.significand, modelSignificand.sign_exponent, 0}),
          Shown(hardware) + " " +
              Shown(x87_result{hardwareSignificand.significand, hardwareSignificand.sign_exponent,
                               0})};
    }
    default:  // the transcendentals, one ulp from the hardware: CApiTableTest's
      break;
  }
#undef X87_BOTH
  // Two empty texts compare equal, so an operation is really compared only if it has a case above.
  // AllOperations keeps the transcendentals from getting here.
  return {};
}

class CApi : public testing::TestWithParam<Op> {};

// The test runs once per operation, 2500 cases for each precision and rounding pair: 12 * 2500 =
// 30000.
TEST_P(CApi, MatchesTheHardwareResultsAndStatusBits) {
  constexpr int kPerPair = 2500;
  // The seed is fixed, so a failure comes back on the next run, and it differs by operation. One
  // mix serves all pairs, so each pair gets new operands; changing kPerPair or the order of the
  // loops changes which.
  conformance::OperandMix mix(0xCA910000ULL + static_cast<unsigned>(GetParam()));
  long cases = 0, mismatches = 0;
  for (const auto& [precisionName, precision] : conformance::kPrecisions)
    for (const auto& [roundingName, rounding] : conformance::kRoundings)
      for (int i = 0; i < kPerPair; ++i, ++cases) {
        const conformance::Case c = mix.NextCase(GetParam(), precision, rounding);
        const Sides sides = Call(c);
        if (sides.model == sides.hardware) continue;
        // Every mismatch is counted but only the first ten are printed, so that one wrong
        // operation does not flood the log.
        if (++mismatches <= 10)
          ADD_FAILURE() << OperationName(GetParam()) << " " << precisionName << " " << roundingName
                        << " " << c.a.ToString() << " " << c.b.ToString() << " raw " << std::hex
                        << c.raw << "\n  model    " << sides.model << "\n  hardware "
                        << sides.hardware;
      }
  EXPECT_EQ(mismatches, 0) << "of " << cases << " cases";
}

// Names each instance after its operation instead of its index; googletest needs these names to be
// unique.
std::string OpName(const testing::TestParamInfo<Op>& info) {
  return std::string(conformance::OperationName(info.param));
}

// The bit-exact ones: the transcendentals' one ulp has tests of its own
// (TranscendentalTest*).
std::vector<Op> AllOperations() {
  std::vector<Op> ops;
  for (const auto& [name, op] : conformance::kOperations)
    if (!conformance::Transcendental(op)) ops.push_back(op);
  return ops;
}

INSTANTIATE_TEST_SUITE_P(Operations, CApi, testing::ValuesIn(AllOperations()), OpName);

// The transcendentals' x87_hw_ calls run the instructions the hardware
// engine runs, each bracketed its own way: the two agree bit for bit, C2
// and fsincos's cosine included (out of range both give the operand). The
// model's calls are one ulp from these; CApiTable judges them.
std::string Status(const x87::X87Flags& flags, bool c1, bool c2) {
  // Builds the status word the C call would return from the engine's separate fields: inexact and
  // rounded up gives 0x0020 | 0x0200 = 0x0220. The zero value is a filler that the call's side
  // prints as well, so that the texts can match.
  return Shown(x87_result{0, 0,
                          static_cast<std::uint16_t>(flags.Bits() | (c1 ? X87_C1 : 0U) |
                                                     (c2 ? X87_C2 : 0U))});
}
std::string Value(x87::Extended80 v) { return v.ToString(); }
// Goes through Extended80 so that equal bits give equal text, whichever side they came from.
std::string Value(x87_result r) {
  return x87::Extended80::FromBits(r.sign_exponent, r.significand).ToString();
}
std::string Value(x87_f80 r) {
  return x87::Extended80::FromBits(r.sign_exponent, r.significand).ToString();
}

// Runs one case on the hardware engine and through the matching x87_hw_ call, and brings both
// answers to the same text: value, then status.
Sides Transcendental(const conformance::Case& c, const x87::HardwareX87Engine& engine) {
  const x87_f80 a = F80(c.a), b = F80(c.b);
  const auto cw = static_cast<uint16_t>(c.Word().Bits());
  const x87::ControlWord word = c.Word();
  const auto call = [](x87_result r) { return Value(r) + " " + Shown(x87_result{0, 0, r.status}); };
  // The trigonometric instructions report an operand out of range in C2, which the engine gives as
  // outOfRange.
  const auto reduced = [](const x87::ReducedResult& r) {
    return Value(r.value()) + " " + Status(r.flags, r.roundedUp, r.outOfRange);
  };
  // These instructions have no such range report, so C2 is expected clear, and a call that set it
  // would show as a mismatch.
  const auto rounded = [](const x87::ExtendedResult& r) {
    return Value(r.value()) + " " + Status(r.flags, r.roundedUp, false);
  };
  switch (c.op) {
    case Op::Fsin:
      return {reduced(engine.Sine(c.a, word)), call(x87_hw_fsin(a, cw))};
    case Op::Fcos:
      return {reduced(engine.Cosine(c.a, word)), call(x87_hw_fcos(a, cw))};
    case Op::Fptan:
      return {reduced(engine.Tangent(c.a, word)), call(x87_hw_fptan(a, cw))};
    // Two values but a single status: the call returns the sine with it and stores the cosine
    // through the pointer.
    case Op::Fsincos: {
      const x87::ReducedPairResult r = engine.SineCosine(c.a, word);
      x87_f80 cosine{};
      const x87_result sine = x87_hw_fsincos(a, cw, &cosine);
      return {Value(r.sine) + " " + Value(r.cosine) + " " +
                  Status(r.flags, r.roundedUp, r.outOfRange),
              Value(sine) + " " + Value(cosine) + " " + Shown(x87_result{0, 0, sine.status})};
    }
    case Op::Fpatan:
      // The case keeps st in a and st(1) in b, while these functions take y, the st(1) operand,
      // first. Hence b before a on both sides, here and in the two logarithms.
      return {rounded(engine.Arctangent(c.b, c.a, word)), call(x87_hw_fpatan(b, a, cw))};
    case Op::F2xm1:
      return {rounded(engine.TwoToXMinusOne(c.a, word)), call(x87_hw_f2xm1(a, cw))};
    case Op::Fyl2x:
      return {rounded(engine.YLog2X(c.b, c.a, word)), call(x87_hw_fyl2x(b, a, cw))};
    case Op::Fyl2xp1:
      return {rounded(engine.YLog2XPlus1(c.b, c.a, word)), call(x87_hw_fyl2xp1(b, a, cw))};
    default:
      return {};
  }
}

TEST(TranscendentalHardwareCalls, AgreeWithTheHardwareEngine) {
  const x87::HardwareX87Engine engine;
  long cases = 0, mismatches = 0;
  conformance::ForEachTranscendentalCase(7, 20, [&](const conformance::Case& c, std::string_view) {
    ++cases;
    const Sides sides = Transcendental(c, engine);
    // Leaves only the lambda; the walk goes on with the next case.
    if (sides.model == sides.hardware) return;
    if (++mismatches <= 10)
      ADD_FAILURE() << OperationName(c.op) << " " << c.a.ToString() << " " << c.b.ToString()
                    << "\n  engine " << sides.model << "\n  call   " << sides.hardware;
  });
  // Without this, a walk that produced no cases would pass with zero mismatches.
  EXPECT_GT(cases, 1000);
  EXPECT_EQ(mismatches, 0) << "of " << cases << " cases";
}

}  // namespace
