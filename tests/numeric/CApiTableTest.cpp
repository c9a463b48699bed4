// The C interface's value calls on the shipped tables, whose results came
// from the hardware: on every build, so that where there is no x87 to
// compare with (aarch64) the calls an embedder makes are still judged by
// the processor's own results. Each case line is read with the runner's
// parser and its operation mapped to the one call of x87.h.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "conformance/Case.h"
#include "conformance/Expectations.h"
#include "conformance/StateCase.h"
#include "x87/x87.h"

namespace {

using conformance::Case;
using conformance::CaseFlags;
using conformance::Op;
using conformance::OutcomeBits;

constexpr unsigned kFlagBits = 0x3F;

x87_f80 F80(x87::Extended80 x) { return {x.significand, x.signExponent}; }

CaseFlags FlagsOf(unsigned status, bool c1) {
  return {x87::X87Flags::FromBits(status & kFlagBits), c1 && (status & X87_C1) != 0};
}

// A rounded result: C1 is "rounded up".
OutcomeBits Rounded(x87_result r) {
  return {{r.significand, r.sign_exponent, 0}, FlagsOf(r.status, true)};
}
OutcomeBits Stored(x87_bits_result r) { return {{r.bits, 0, 0}, FlagsOf(r.status, true)}; }

// The position of `codes` (C3 C2 C0) in `table`, or the table's size for
// codes it does not hold, which no case expects.
template <std::size_t N>
std::uint64_t IndexOf(unsigned codes, const unsigned (&table)[N]) {
  std::uint64_t i = 0;
  while (i < N && table[i] != codes) ++i;
  return i;
}

constexpr unsigned kCodes = X87_C0 | X87_C2 | X87_C3;

// C3 C2 C0 of a compare, in the order of Comparison: less C0, equal C3,
// greater none, unordered all three.
OutcomeBits Compared(std::uint16_t status) {
  static constexpr unsigned kOutcomes[] = {X87_C0, X87_C3, 0, kCodes};
  return {{IndexOf(status & kCodes, kOutcomes), 0, 0}, FlagsOf(status, false)};
}

// The quotient's low bits in C0 C3 C1, an incomplete reduction in C2.
OutcomeBits Remainder(x87_result r) {
  const unsigned quotient = ((r.status & X87_C0) != 0 ? 4U : 0U) |
                            ((r.status & X87_C3) != 0 ? 2U : 0U) |
                            ((r.status & X87_C1) != 0 ? 1U : 0U);
  const unsigned incomplete = (r.status & X87_C2) != 0 ? 8U : 0U;
  return {{r.significand, r.sign_exponent, quotient | incomplete}, FlagsOf(r.status, false)};
}

// fxam's class in C3 C2 C0, in the order of ValueClass; its sign in C1.
OutcomeBits Examined(std::uint16_t status) {
  static constexpr unsigned kClasses[] = {0,      X87_C0,         X87_C2, X87_C2 | X87_C0,
                                          X87_C3, X87_C3 | X87_C2};
  return {{IndexOf(status & kCodes, kClasses), (status & X87_C1) != 0 ? 1U : 0U, 0},
          FlagsOf(status, false)};
}

// A trigonometric result with C2 in the third word, as the tables write it.
OutcomeBits Reduced(x87_result r) {
  OutcomeBits bits = Rounded(r);
  bits.words[2] = (r.status & X87_C2) != 0 ? 1U : 0U;
  return bits;
}

// fsincos: the significands, then both sign-exponent fields and C2.
OutcomeBits SineCosine(x87_f80 a, std::uint16_t cw) {
  x87_f80 cosine{};
  const x87_result sine = x87_fsincos(a, cw, &cosine);
  return {{sine.significand, cosine.significand,
           static_cast<std::uint64_t>(sine.sign_exponent) << 16 | cosine.sign_exponent |
               ((sine.status & X87_C2) != 0 ? 1ULL << 32 : 0U)},
          FlagsOf(sine.status, true)};
}

OutcomeBits Call(const Case& c) {
  const x87_f80 a = F80(c.a), b = F80(c.b);
  const auto cw = static_cast<std::uint16_t>(c.Word().Bits());
  switch (c.op) {
    case Op::Add:
      return Rounded(x87_fadd(a, b, cw));
    case Op::Sub:
      return Rounded(x87_fsub(a, b, cw));
    case Op::Mul:
      return Rounded(x87_fmul(a, b, cw));
    case Op::Div:
      return Rounded(x87_fdiv(a, b, cw));
    case Op::Scale:
      return Rounded(x87_fscale(a, b, cw));
    case Op::Sqrt:
      return Rounded(x87_fsqrt(a, cw));
    case Op::Rint:
      return Rounded(x87_frndint(a, cw));
    case Op::Abs:
      return Rounded(x87_fabs(a, cw));
    case Op::Chs:
      return Rounded(x87_fchs(a, cw));
    case Op::Prem:
      return Remainder(x87_fprem(a, b, cw));
    case Op::Prem1:
      return Remainder(x87_fprem1(a, b, cw));
    case Op::Cmp:
      return Compared(x87_fcom(a, b, cw));
    case Op::Ucom:
      return Compared(x87_fucom(a, b, cw));
    case Op::Xam:
      return Examined(x87_fxam(a));
    case Op::Fist16:
      return Stored(x87_fist16(a, cw));
    case Op::Fist32:
      return Stored(x87_fist32(a, cw));
    case Op::Fist:
      return Stored(x87_fist64(a, cw));
    case Op::Fisttp16:
      return Stored(x87_fisttp16(a, cw));
    case Op::Fisttp32:
      return Stored(x87_fisttp32(a, cw));
    case Op::Fisttp64:
      return Stored(x87_fisttp64(a, cw));
    case Op::ToF32:
      return Stored(x87_fst32(a, cw));
    case Op::ToF64:
      return Stored(x87_fst64(a, cw));
    case Op::FromF32:
      return Rounded(x87_fld32(static_cast<std::uint32_t>(c.raw), cw));
    case Op::FromF64:
      return Rounded(x87_fld64(c.raw, cw));
    case Op::FromI16:
      return Rounded(x87_fild16(static_cast<std::int16_t>(c.raw), cw));
    case Op::FromI32:
      return Rounded(x87_fild32(static_cast<std::int32_t>(c.raw), cw));
    case Op::FromI64:
      return Rounded(x87_fild64(static_cast<std::int64_t>(c.raw), cw));
    case Op::Fsin:
      return Reduced(x87_fsin(a, cw));
    case Op::Fcos:
      return Reduced(x87_fcos(a, cw));
    case Op::Fsincos:
      return SineCosine(a, cw);
    case Op::Fptan:
      return Reduced(x87_fptan(a, cw));
    // A table's A is ST(0) = x, its B ST(1) = y.
    case Op::Fpatan:
      return Rounded(x87_fpatan(b, a, cw));
    case Op::F2xm1:
      return Rounded(x87_f2xm1(a, cw));
    case Op::Fyl2x:
      return Rounded(x87_fyl2x(b, a, cw));
    case Op::Fyl2xp1:
      return Rounded(x87_fyl2xp1(b, a, cw));
    case Op::Xtract:
      break;
  }
  x87_f80 significand{};
  const x87_result exponent = x87_fxtract(a, cw, &significand);
  return {{exponent.significand, significand.significand,
           static_cast<std::uint64_t>(exponent.sign_exponent) << 16 | significand.sign_exponent},
          FlagsOf(exponent.status, false)};
}

// A transcendental's outcome in the table's notation, from its bits.
std::string Notation(const Case& c, const OutcomeBits& o) {
  const auto value = [](std::uint64_t significand, std::uint64_t field) {
    return x87::Extended80::FromBits(static_cast<std::uint16_t>(field), significand).ToString();
  };
  switch (conformance::FormOf(c.op).result) {
    case conformance::ResultForm::ReducedPair:
      return value(o.words[0], o.words[2] >> 16 & 0xFFFF) + " " +
             value(o.words[1], o.words[2] & 0xFFFF) + ((o.words[2] >> 32) != 0 ? " c2=1" : " c2=0");
    case conformance::ResultForm::Reduced:
      return value(o.words[0], o.words[1]) + (o.words[2] != 0 ? " c2=1" : " c2=0");
    default:
      return value(o.words[0], o.words[1]);
  }
}

// Whether a transcendental's miss is one of the table's known failures, as
// the runner judges them (its last places, C1 where the processor's value
// lay across the rounding).
bool KnownFailure(const Case& c, const OutcomeBits& got, conformance::Expectations& known) {
  const std::string expected = Notation(c, c.expectedBits), given = Notation(c, got);
  const bool wrongResult = expected != given;
  const CaseFlags missing = c.expectedBits.flags & ~got.flags;
  const CaseFlags extra = got.flags & ~c.expectedBits.flags;
  return known.Match(c, wrongResult ? conformance::ResultDifference(expected, given) : "", missing,
                     extra, wrongResult) != nullptr;
}

std::string Shown(const OutcomeBits& o) {
  char text[96];
  std::snprintf(text, sizeof text, "%016llX %016llX %016llX flags %s",
                static_cast<unsigned long long>(o.words[0]),
                static_cast<unsigned long long>(o.words[1]),
                static_cast<unsigned long long>(o.words[2]), o.flags.Letters().c_str());
  return text;
}

class CApiTable : public testing::TestWithParam<const char*> {};

TEST_P(CApiTable, GivesTheHardwareResultsAndStatusBits) {
  const std::string path = std::string(X87_CASE_TABLES) + "/" + GetParam() + ".cases";
  std::ifstream table(path);
  ASSERT_TRUE(table) << "cannot read " << path;
  long cases = 0, mismatches = 0, number = 0, faithful = 0;
  bool showsC1 = false;
  // A table's known failures, where it has them (the transcendentals').
  const std::string knownPath = std::string(X87_CASE_TABLES) + "/" + GetParam() + ".expect";
  std::ifstream knownFile(knownPath);
  conformance::Expectations known;
  if (knownFile) known = conformance::Expectations::Read(knownFile, knownPath);
  for (std::string line; std::getline(table, line);) {
    ++number;
    if (cases == 0 && line.find(conformance::kC1Promise) != std::string::npos) showsC1 = true;
    if (conformance::IsStateCase(line)) continue;
    std::optional<Case> c = conformance::ParseCase(line);
    if (!c) continue;
    c->checksC1 = c->checksC1 || showsC1;
    ++cases;
    const OutcomeBits got = Call(*c);
    if (c->Expects(got)) continue;
    if (conformance::Transcendental(c->op) && KnownFailure(*c, got, known)) {
      ++faithful;
      continue;
    }
    if (++mismatches <= 10)
      ADD_FAILURE() << path << " line " << number << ": " << line << "\n  the C call gives "
                    << Shown(got) << "\n  the table        " << Shown(c->expectedBits);
  }
  EXPECT_GT(cases, 0) << path << " holds no value cases";
  EXPECT_EQ(mismatches, 0) << "of " << cases << " cases in " << path;
  if (faithful != 0) std::printf("%s: %ld known failures\n", path.c_str(), faithful);
}

INSTANTIATE_TEST_SUITE_P(Shipped, CApiTable,
                         testing::Values("generated", "boundaries",
                                         "incomplete-remainder-32-plus-mod-32", "transcendental"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

}  // namespace
