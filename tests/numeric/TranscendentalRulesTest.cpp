// The transcendentals' rules: what this processor's set gives and what the
// other choice gives, on the unit, from a state with ST(0), ST(1) and
// ST(7) as each case needs them.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "ProcessorRules.h"
#include "model/Nan.h"
#include "unit/Instructions.h"
#include "x87/x87.h"

namespace {

using x87::Extended80;
using x87::kAmdZen3;
using x87::ProcessorRules;

template <class Change>
ProcessorRules Except(Change change) {
  ProcessorRules rules = kAmdZen3;
  change(rules);
  return rules;
}

constexpr std::uint16_t kFptan = 0x1F2, kFsincos = 0x1FB, kF2xm1 = 0x1F0, kFyl2x = 0x1F1,
                        kFyl2xp1 = 0x1F9, kFpatan = 0x1F3;
constexpr std::uint16_t kC1 = 0x0200, kC2 = 0x0400;
constexpr Extended80 kOne = Extended80::FromBits(0x3FFF, 1ULL << 63);
constexpr Extended80 kQuietNaN = Extended80::FromBits(0x7FFF, 0xC000000000000001ULL);

// TOP 3; ST(0) and ST(1) as given (nothing: empty); ST(7) full or empty.
struct Machine {
  x87_state s{};

  Machine(std::optional<Extended80> st0, std::optional<Extended80> st1, bool fullSeventh,
          std::uint16_t control) {
    x87_init(&s);
    s.control = control;
    s.status = 3 << 11;
    unsigned tag = 0xFFFF;
    const auto put = [&](int st, Extended80 x) {
      s.registers[(3 + st) & 7] = {x.significand, x.signExponent};
      tag &= ~(3U << (2 * ((3 + st) & 7)));
    };
    if (st0) put(0, *st0);
    if (st1) put(1, *st1);
    if (fullSeventh) put(7, Extended80::FromBits(0x4001, 0xC000000000000000ULL));
    s.tag = static_cast<std::uint16_t>(tag);
    std::uint8_t image[108];  // the tags as the registers are
    x87_state_to_fsave(&s, image);
    x87_state_from_fsave(&s, image);
  }
  int Top() const { return (s.status >> 11) & 7; }
  Extended80 St(int i) const {
    const x87_f80 r = s.registers[(Top() + i) & 7];
    return Extended80::FromBits(r.sign_exponent, r.significand);
  }
};

struct Case {
  const char* why;
  std::uint16_t opcode;
  std::optional<Extended80> st0, st1;
  bool fullSeventh;
  std::uint16_t control;
  const ProcessorRules* rules;
  // After: TOP, ST(0), ST(1), the flags (with ES) and C1, C2.
  int top;
  Extended80 after0, after1;
  std::uint16_t flags;
  std::uint16_t codes;
};

void Check(const Case& c) {
  Machine m(c.st0, c.st1, c.fullSeventh, c.control);
  ASSERT_EQ(X87_OK, x87::unit::Execute(m.s, c.opcode, nullptr, nullptr, *c.rules)) << c.why;
  EXPECT_EQ(c.top, m.Top()) << c.why;
  const auto same = [](Extended80 a, Extended80 b) {
    return a.signExponent == b.signExponent && a.significand == b.significand;
  };
  EXPECT_TRUE(same(c.after0, m.St(0))) << c.why << ": ST(0) " << std::hex << m.St(0).signExponent
                                       << ':' << m.St(0).significand;
  EXPECT_TRUE(same(c.after1, m.St(1))) << c.why << ": ST(1) " << std::hex << m.St(1).signExponent
                                       << ':' << m.St(1).significand;
  EXPECT_EQ(c.flags, m.s.status & 0x00FF) << c.why;
  EXPECT_EQ(c.codes, m.s.status & (kC1 | kC2)) << c.why;
}

using x87::model::kIndefinite;

// ST(0) empty and ST(7) full: this processor takes the underflow (C1
// clear), the other rule the overflow (C1 set); masked, both leave the
// indefinite in ST(0) and ST(1), pushed.
TEST(TranscendentalRules, PushFaultOfEmptyTopAndFullSeventh) {
  const ProcessorRules overflow =
      Except([](ProcessorRules& r) { r.pushFault = x87::PushFault::OverflowFirst; });
  const Case cases[] = {
      {"fptan, this processor", kFptan, {}, kOne, true, 0x037F, &kAmdZen3, 2, kIndefinite,
       kIndefinite, 0x41, 0},
      {"fptan, overflow first", kFptan, {}, kOne, true, 0x037F, &overflow, 2, kIndefinite,
       kIndefinite, 0x41, kC1},
      {"fsincos, overflow first", kFsincos, {}, kOne, true, 0x037F, &overflow, 2, kIndefinite,
       kIndefinite, 0x41, kC1},
  };
  for (const Case& c : cases) Check(c);
}

// |x| = 2^63 under a full ST(7): this processor faults on the push; the
// other rule finds the operand out of range first (C2, nothing else).
TEST(TranscendentalRules, PushFaultBeforeRange) {
  const ProcessorRules range = Except([](ProcessorRules& r) { r.pushFaultBeforeRange = false; });
  const Extended80 big = Extended80::FromBits(0x403E, 1ULL << 63);
  const Case cases[] = {
      {"fptan, this processor", kFptan, big, kOne, true, 0x037F, &kAmdZen3, 2, kIndefinite,
       kIndefinite, 0x41, kC1},
      {"fptan, range first", kFptan, big, kOne, true, 0x037F, &range, 3, big, kOne, 0, kC2},
      {"fsincos, range first", kFsincos, big, kOne, true, 0x037F, &range, 3, big, kOne, 0, kC2},
      {"in range, the overflow under either", kFsincos, kOne, kOne, true, 0x037F, &range, 2,
       kIndefinite, kIndefinite, 0x41, kC1},
  };
  for (const Case& c : cases) Check(c);
}

// fptan of a NaN: this processor pushes the NaN too; the other rule 1.0.
TEST(TranscendentalRules, TangentOfNaN) {
  const ProcessorRules one = Except([](ProcessorRules& r) { r.tangentNanPushesNan = false; });
  const Extended80 signalling = Extended80::FromBits(0xFFFF, 0x8000000000000005ULL);
  const Extended80 quieted = x87::model::Quieted(signalling);
  const Extended80 unnormal = Extended80::FromBits(0x3FFF, 0x4000000000000000ULL);
  const Case cases[] = {
      {"quiet, this processor", kFptan, kQuietNaN, kOne, false, 0x037F, &kAmdZen3, 2, kQuietNaN,
       kQuietNaN, 0, 0},
      {"quiet, 1.0 pushed", kFptan, kQuietNaN, kOne, false, 0x037F, &one, 2, kOne, kQuietNaN, 0,
       0},
      {"signalling, this processor", kFptan, signalling, kOne, false, 0x037F, &kAmdZen3, 2, quieted,
       quieted, 0x01, 0},
      {"signalling, 1.0 pushed", kFptan, signalling, kOne, false, 0x037F, &one, 2, kOne, quieted,
       0x01, 0},
      {"unsupported, this processor", kFptan, unnormal, kOne, false, 0x037F, &kAmdZen3, 2,
       kIndefinite, kIndefinite, 0x01, 0},
      {"unsupported, 1.0 pushed", kFptan, unnormal, kOne, false, 0x037F, &one, 2, kOne,
       kIndefinite, 0x01, 0},
  };
  for (const Case& c : cases) Check(c);
}

// fptan of |x| < 2^-34: this processor's set rounds the tangent, one ulp
// further from zero where the rounding goes away from it, C1 set (but for
// a power of two, and on an unmasked underflow, which delivers x scaled,
// C1 set as this processor sets it rounding up); the other rule gives x in
// every rounding with C1 clear.
TEST(TranscendentalRules, TangentOfTinyOperand) {
  const ProcessorRules operand = Except([](ProcessorRules& r) { r.tinyTangentRounded = false; });
  const Extended80 x = Extended80::FromBits(0x3FD7, 0x8000000000000003ULL);
  const Extended80 above = Extended80::FromBits(0x3FD7, 0x8000000000000004ULL);
  const Extended80 power = Extended80::FromBits(0x3FD7, 0x8000000000000000ULL);  // 2^-40
  const Extended80 minus = Extended80::FromBits(0xBFD7, 0xFFFFFFFFFFFFFFFFULL);
  const Extended80 minusAbove = Extended80::FromBits(0xBFD8, 0x8000000000000000ULL);
  const Extended80 denormal = Extended80::FromBits(0x0000, 0x7FFFFFFFFFFFFFFFULL);
  const Extended80 smallestNormal = Extended80::FromBits(0x0001, 0x8000000000000000ULL);
  const Extended80 lowDenormal = Extended80::FromBits(0x0000, 0x4000000000000001ULL);
  const Extended80 lowAbove = Extended80::FromBits(0x0000, 0x4000000000000002ULL);
  const Case cases[] = {
      {"up, this processor", kFptan, x, kOne, false, 0x0B7F, &kAmdZen3, 2, kOne, above, 0x20, kC1},
      {"up, x itself", kFptan, x, kOne, false, 0x0B7F, &operand, 2, kOne, x, 0x20, 0},
      {"up, a power of two as it is", kFptan, power, kOne, false, 0x0B7F, &kAmdZen3, 2, kOne, power,
       0x20, 0},
      {"up, underflow unmasked: x scaled", kFptan, lowDenormal, kOne, false, 0x0B6F, &kAmdZen3, 2,
       kOne, Extended80::FromBits(0x6000, 0x8000000000000002ULL), 0xB2, kC1},
      {"nearest: x", kFptan, x, kOne, false, 0x037F, &kAmdZen3, 2, kOne, x, 0x20, 0},
      {"toward zero: x", kFptan, x, kOne, false, 0x0F7F, &kAmdZen3, 2, kOne, x, 0x20, 0},
      {"down, negative: into the next binade", kFptan, minus, kOne, false, 0x077F, &kAmdZen3, 2,
       kOne, minusAbove, 0x20, kC1},
      {"down, negative, x itself", kFptan, minus, kOne, false, 0x077F, &operand, 2, kOne, minus,
       0x20, 0},
      {"up, the largest denormal: the smallest normal, UE kept", kFptan, denormal, kOne, false,
       0x0B7F, &kAmdZen3, 2, kOne, smallestNormal, 0x32, kC1},
      {"up, a denormal", kFptan, lowDenormal, kOne, false, 0x0B7F, &kAmdZen3, 2, kOne, lowAbove,
       0x32, kC1},
      {"up, a denormal, x itself", kFptan, lowDenormal, kOne, false, 0x0B7F, &operand, 2, kOne,
       lowDenormal, 0x32, 0},
  };
  for (const Case& c : cases) Check(c);
}

// f2xm1 of |x| > 1 and fyl2xp1 of x <= -1: this processor leaves x with
// PE; the other rule gives the indefinite, invalid. In the domain (f2xm1
// of 1) both compute.
TEST(TranscendentalRules, BeyondTheDomain) {
  const ProcessorRules indefinite =
      Except([](ProcessorRules& r) { r.beyondDomain = x87::BeyondDomain::Indefinite; });
  const Extended80 oneAndHalf = Extended80::FromBits(0x3FFF, 0xC000000000000000ULL);
  const Extended80 minusTwo = Extended80::FromBits(0xC000, 0x8000000000000000ULL);
  const Extended80 minusOne = Extended80::FromBits(0xBFFF, 0x8000000000000000ULL);
  const Case cases[] = {
      {"f2xm1 1.5, this processor", kF2xm1, oneAndHalf, kOne, false, 0x037F, &kAmdZen3, 3,
       oneAndHalf, kOne, 0x20, 0},
      {"f2xm1 1.5, indefinite", kF2xm1, oneAndHalf, kOne, false, 0x037F, &indefinite, 3,
       kIndefinite, kOne, 0x01, 0},
      {"f2xm1 1.5, indefinite unmasked: kept", kF2xm1, oneAndHalf, kOne, false, 0x037E,
       &indefinite, 3, oneAndHalf, kOne, 0x81, 0},
      {"f2xm1 1, in the domain", kF2xm1, kOne, kOne, false, 0x037F, &indefinite, 3, kOne, kOne,
       0x20, kC1},
      {"fyl2xp1 -2, this processor", kFyl2xp1, minusTwo, kOne, false, 0x037F, &kAmdZen3, 4,
       minusTwo, kIndefinite, 0x20, 0},
      {"fyl2xp1 -1, indefinite", kFyl2xp1, minusOne, kOne, false, 0x037F, &indefinite, 4,
       kIndefinite, kIndefinite, 0x01, 0},
  };
  for (Case c : cases) {
    // After fyl2xp1's pop ST(1) is the register above, empty: its bits are
    // what the state began with there.
    if (c.opcode == kFyl2xp1) c.after1 = Machine(c.st0, c.st1, false, 0x037F).St(2);
    Check(c);
  }
}

// fyl2x of +0 with a denormal y: this processor raises ZE alone; the other
// rule DE as well, which unmasked keeps the operands and raises DE alone.
TEST(TranscendentalRules, LogOfZeroBesideDenormal) {
  const ProcessorRules denormal =
      Except([](ProcessorRules& r) { r.logOfZeroRaisesDenormal = true; });
  const Extended80 zero = Extended80::FromBits(0, 0);
  const Extended80 tiny = Extended80::FromBits(0, 1);
  const Extended80 minusInfinity = Extended80::FromBits(0xFFFF, 1ULL << 63);
  Case cases[] = {
      {"this processor", kFyl2x, zero, tiny, false, 0x037F, &kAmdZen3, 4, minusInfinity, {}, 0x04,
       0},
      {"with DE", kFyl2x, zero, tiny, false, 0x037F, &denormal, 4, minusInfinity, {}, 0x06, 0},
      {"DE unmasked, this processor", kFyl2x, zero, tiny, false, 0x037D, &kAmdZen3, 4,
       minusInfinity, {}, 0x04, 0},
      {"DE unmasked, with DE: kept, DE alone as it comes first", kFyl2x, zero, tiny, false, 0x037D,
       &denormal, 3, zero, tiny, 0x82, 0},
  };
  for (Case& c : cases) {
    if (c.top == 4) c.after1 = Machine(c.st0, c.st1, false, 0x037F).St(2);
    Check(c);
  }
}

// fyl2x and fyl2xp1 where rounding the log to 68 bits first changes the
// result: this
// processor's set gives the processor's value (from the host's unit), the
// other rule y log2 x rounded once, one ulp away. C1 as each rounded.
TEST(TranscendentalRules, LogRoundedFirst) {
  const ProcessorRules once = Except([](ProcessorRules& r) { r.logRoundedFirst = false; });
  struct Operands {
    const char* why;
    Extended80 x, y, processor, roundedOnce;
    std::uint16_t processorCodes, onceCodes;
  };
  const Operands operands[] = {
      {"x = 2^10 1.9, y = 31.6", Extended80::FromBits(0x4009, 0xF3120411FDA0A022ULL),
       Extended80::FromBits(0x4003, 0xFCE65557480A825CULL),
       Extended80::FromBits(0x4007, 0xACAFCE6428E264C6ULL),
       Extended80::FromBits(0x4007, 0xACAFCE6428E264C7ULL), 0, kC1},
      {"x = 2^16 1.2, y = -0.16", Extended80::FromBits(0x400F, 0x9F3A79ADF9A92BF9ULL),
       Extended80::FromBits(0xBFFC, 0xA7D447595C29F31FULL),
       Extended80::FromBits(0xC000, 0xAB2203B88074434CULL),
       Extended80::FromBits(0xC000, 0xAB2203B88074434BULL), kC1, 0},
      {"x just above 1, y = -2^-8 1.7", Extended80::FromBits(0x3FFF, 0x80000C02864275ADULL),
       Extended80::FromBits(0xBFF7, 0xDE0DF609BE09CA3AULL),
       Extended80::FromBits(0xBFE4, 0xF0770A78A95B98A1ULL),
       Extended80::FromBits(0xBFE4, 0xF0770A78A95B98A2ULL), 0, kC1},
      {"x just below 1", Extended80::FromBits(0x3FFE, 0xFFFFFF4A8B05ECA5ULL),
       Extended80::FromBits(0xC006, 0xBE6638E3F0505214ULL),
       Extended80::FromBits(0x3FEE, 0xC2B411CC8473001BULL),
       Extended80::FromBits(0x3FEE, 0xC2B411CC8473001CULL), 0, kC1},
  };
  // fyl2xp1, log2(1 + x) rounded first.
  const Operands plusOne[] = {
      {"fyl2xp1 x = 2^-15 1.6", Extended80::FromBits(0x3FF0, 0xCE672BE722867EF9ULL),
       Extended80::FromBits(0xBFF6, 0x896BF4E52334EEE1ULL),
       Extended80::FromBits(0xBFE8, 0x9FD7F6451EE66049ULL),
       Extended80::FromBits(0xBFE8, 0x9FD7F6451EE66048ULL), kC1, 0},
      {"fyl2xp1 x = 2^-18 1.8, y = -0.94", Extended80::FromBits(0x3FED, 0xE98E79B2949D2278ULL),
       Extended80::FromBits(0xBFFE, 0xF0372BF2E1923F69ULL),
       Extended80::FromBits(0xBFEE, 0x9E1645B1AA37DF6FULL),
       Extended80::FromBits(0xBFEE, 0x9E1645B1AA37DF70ULL), 0, kC1},
      {"fyl2xp1 x = -2^-71 1.4, where log2(1 + x) is x / ln 2 but for 2^-72",
       Extended80::FromBits(0xBFB8, 0xB157772F4767BB64ULL),
       Extended80::FromBits(0x3FFC, 0x98E212BCCEBE1B56ULL),
       Extended80::FromBits(0xBFB6, 0x98CB218DEDF876C2ULL),
       Extended80::FromBits(0xBFB6, 0x98CB218DEDF876C3ULL), 0, kC1},
  };
  const auto check = [&](const Operands& o, std::uint16_t opcode) {
    const auto after1 = Machine(o.x, o.y, false, 0x037F).St(2);
    Check({o.why, opcode, o.x, o.y, false, 0x037F, &kAmdZen3, 4, o.processor, after1, 0x20,
           o.processorCodes});
    Check({o.why, opcode, o.x, o.y, false, 0x037F, &once, 4, o.roundedOnce, after1, 0x20,
           o.onceCodes});
  };
  for (const Operands& o : operands) check(o, kFyl2x);
  for (const Operands& o : plusOne) check(o, kFyl2xp1);
}

// fpatan where rounding the ratio to 68 bits first changes the result:
// this processor's set gives the processor's value (from the host's
// unit), the other rule atan2 rounded once, one ulp away; in the first
// quadrant below the diagonal, above it, and with x negative.
TEST(TranscendentalRules, RatioRoundedFirst) {
  const ProcessorRules once = Except([](ProcessorRules& r) { r.ratioRoundedFirst = false; });
  struct Operands {
    const char* why;
    Extended80 x, y, processor, roundedOnce;
    std::uint16_t processorCodes, onceCodes;
  };
  const Operands operands[] = {
      {"|y| < x", Extended80::FromBits(0x3FFC, 0xE55B57F2A550C357ULL),
       Extended80::FromBits(0x3FF6, 0xE8311D66D1AFF858ULL),
       Extended80::FromBits(0x3FF9, 0x81924619908348E6ULL),
       Extended80::FromBits(0x3FF9, 0x81924619908348E5ULL), kC1, 0},
      {"|y| > x: pi/2 - atan q", Extended80::FromBits(0x3FEC, 0x8EEB637803CB91C7ULL),
       Extended80::FromBits(0xBFED, 0xBA05421F1C44AA89ULL),
       Extended80::FromBits(0xBFFF, 0x9A1D988185E74419ULL),
       Extended80::FromBits(0xBFFF, 0x9A1D988185E7441AULL), 0, kC1},
      {"x < 0, |y| > |x|: pi/2 + atan q", Extended80::FromBits(0xBFED, 0xB92FA5427FF34B52ULL),
       Extended80::FromBits(0xBFEF, 0xF291387C24DD55A7ULL),
       Extended80::FromBits(0xBFFF, 0xE133A66AFB40F636ULL),
       Extended80::FromBits(0xBFFF, 0xE133A66AFB40F637ULL), 0, kC1},
  };
  for (const Operands& o : operands) {
    const auto after1 = Machine(o.x, o.y, false, 0x037F).St(2);
    Check({o.why, kFpatan, o.x, o.y, false, 0x037F, &kAmdZen3, 4, o.processor, after1, 0x20,
           o.processorCodes});
    Check({o.why, kFpatan, o.x, o.y, false, 0x037F, &once, 4, o.roundedOnce, after1, 0x20,
           o.onceCodes});
  }
}

}  // namespace
