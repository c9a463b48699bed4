// The eight transcendental instructions on the model's unit against the
// machine's own on every pair of special operands (each class of value,
// both signs, the edges of each instruction's domain), with every mask
// alone, all and none, each rounding, and the stack as the faults see it:
// both operands there, ST(0) or ST(1) empty, ST(7) full, both faults at
// once. The whole state is compared bit for bit but for the registers the
// instruction writes, which may be one unit in the last place away where
// the hardware's result is inexact (PE set), C1 with them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "unit/LastPlace.h"
#include "x87/x87.h"
#include "x87/x87_host_unit.h"

namespace {

using unit_testing::UlpDistance;

struct Opcode {
  std::uint16_t opcode;
  const char* name;
  bool twoOperands;
  bool pushes;
};
constexpr Opcode kOpcodes[] = {
    {0x1FE, "fsin", false, false},   {0x1FF, "fcos", false, false},
    {0x1FB, "fsincos", false, true}, {0x1F2, "fptan", false, true},
    {0x1F3, "fpatan", true, false},  {0x1F0, "f2xm1", false, false},
    {0x1F1, "fyl2x", true, false},   {0x1F9, "fyl2xp1", true, false},
};

// Each class of value and the edges of the domains, both signs: zeros,
// denormals and a pseudo-denormal, the smallest normal and tiny ones, the
// edges 1/2, 1 - sqrt(2)/2, 1 and 2^63, the largest, infinities, NaNs
// quiet and signalling, the indefinite, and the unsupported encodings.
constexpr x87_f80 kMagnitudes[] = {
    {0, 0},
    {1, 0},
    {0x4000000000000000, 0},
    {0x8000000000000001, 0},  // pseudo-denormal
    {0x8000000000000000, 1},
    {0xA000000000000001, 0x3F00},
    {0xC90FDAA22168C234, 0x3FDC},
    {0x95F619980C4336F7, 0x3FFD},  // 1 - sqrt(2)/2, rounded up
    {0x8000000000000000, 0x3FFE},
    {0xB504F333F9DE6484, 0x3FFE},
    {0x8000000000000000, 0x3FFF},
    {0x8000000000000001, 0x3FFF},
    {0xC90FDAA22168C235, 0x3FFF},
    {0xFFFFFFFFFFFFFFFF, 0x403D},
    {0x8000000000000000, 0x403E},
    {0xFFFFFFFFFFFFFFFF, 0x7FFE},
    {0x8000000000000000, 0x7FFF},  // infinity
    {0xC000000000000001, 0x7FFF},  // quiet NaN
    {0xC000000000000000, 0x7FFF},  // the indefinite's significand
    {0x8000000000000001, 0x7FFF},  // signalling NaN
    {0xA000000000000000, 0x7FFF},  // signalling NaN, another payload
    {0, 0x7FFF},                   // pseudo-infinity
    {0x4000000000000001, 0x7FFF},  // pseudo-NaN
    {0x4000000000000000, 0x3FFF},  // unnormal
};

std::vector<x87_f80> Operands() {
  std::vector<x87_f80> all;
  for (const x87_f80& m : kMagnitudes)
    for (std::uint16_t sign : {0, 0x8000})
      all.push_back({m.significand, static_cast<std::uint16_t>(m.sign_exponent | sign)});
  return all;
}

// Both operands there, ST(0) empty, ST(1) empty, ST(7) full, ST(0) empty
// and ST(7) full.
enum class Stack { Both, EmptyTop, EmptySecond, FullSeventh, EmptyTopFullSeventh };

std::string Describe(const x87_state& s) {
  std::ostringstream out;
  out << std::hex << "cw " << s.control << " sw " << s.status << " tw " << s.tag << " R:";
  const int top = (s.status >> 11) & 7;
  for (int i = 0; i < 3; ++i) {
    const x87_f80& r = s.registers[(top + i) & 7];
    out << ' ' << r.sign_exponent << ':' << r.significand;
  }
  const x87_f80& r7 = s.registers[(top + 7) & 7];
  out << " st7 " << r7.sign_exponent << ':' << r7.significand;
  return out.str();
}

x87_state Before(std::uint16_t control, Stack stack, const x87_f80& x, const x87_f80& y) {
  x87_state s;
  x87_init(&s);
  s.control = control;
  s.status = 3 << 11;
  const int top = 3;
  for (x87_f80& r : s.registers) r = {0x8000000000000000, 0x3FFF};
  s.registers[top] = x;
  s.registers[(top + 1) & 7] = y;
  s.registers[(top + 7) & 7] = {0xC000000000000000, 0x4001};
  unsigned tag = 0xFFFF;
  const auto valid = [&](int st) { tag &= ~(3U << (2 * ((top + st) & 7))); };
  if (stack != Stack::EmptyTop && stack != Stack::EmptyTopFullSeventh) valid(0);
  if (stack != Stack::EmptySecond) valid(1);
  if (stack == Stack::FullSeventh || stack == Stack::EmptyTopFullSeventh) valid(7);
  s.tag = static_cast<std::uint16_t>(tag);
  // The tags as the registers are, as frstor would find them.
  std::uint8_t image[108];
  x87_state_to_fsave(&s, image);
  x87_state_from_fsave(&s, image);
  return s;
}

TEST(TranscendentalUnit, MatchesTheHardwareOnEverySpecialOperand) {
  const std::vector<x87_f80> operands = Operands();
  constexpr std::uint16_t kMasks[] = {0x3F, 0x00, 0x3E, 0x3D, 0x3B, 0x37, 0x2F, 0x1F};
  long total = 0, mismatches = 0;
  for (const Opcode& op : kOpcodes) {
    long cases = 0, lastPlace = 0, wrong = 0;
    for (const Stack stack :
         {Stack::Both, Stack::EmptyTop, Stack::EmptySecond, Stack::FullSeventh,
          Stack::EmptyTopFullSeventh}) {
      for (const x87_f80& x : operands)
        for (const x87_f80& y : operands) {
          if (!op.twoOperands && (stack == Stack::EmptySecond || y.sign_exponent != 0x3FFF ||
                                  y.significand != 0x8000000000000000))
            continue;
          for (const std::uint16_t masks : kMasks)
            for (const std::uint16_t rounding : {0x000, 0x400, 0x800, 0xC00}) {
              const x87_state before = Before(0x0340 | rounding | masks, stack, x, y);
              x87_state model = before, hardware = before;
              std::uint32_t eflags = 0;
              const int m = x87_execute(&model, op.opcode, nullptr, &eflags);
              const int h = x87_hw_execute(&hardware, op.opcode, nullptr, &eflags);
              ++cases;
              // A register one ulp away counts as the hardware's, and so
              // does the tag it implies (a denormal's beside a normal's).
              x87_state adopted = model;
              const bool inexact = (hardware.status & 0x20) != 0;
              bool exact = true, within = true;
              for (int r = 0; r < 8; ++r) {
                const x87_f80 &a = model.registers[r], &b = hardware.registers[r];
                if (a.sign_exponent == b.sign_exponent && a.significand == b.significand) continue;
                exact = false;
                if (!inexact || UlpDistance(a, b) > 1) within = false;
                adopted.registers[r] = b;
              }
              std::uint8_t modelImage[108], hardwareImage[108];
              x87_state_to_fsave(&adopted, modelImage);
              x87_state_to_fsave(&hardware, hardwareImage);
              // C1, the direction of an inexact rounding, goes with the last place.
              if (inexact && (modelImage[5] & 2) != (hardwareImage[5] & 2)) {
                exact = false;
                modelImage[5] ^= 2;
              }
              const bool same = m == h && within && model.last_opcode == hardware.last_opcode &&
                                std::memcmp(modelImage, hardwareImage, sizeof modelImage) == 0;
              if (same && exact) continue;
              if (same) {
                ++lastPlace;
                continue;
              }
              ++wrong;
              if (wrong <= 10)
                ADD_FAILURE() << op.name << " from " << Describe(before) << "\n  model    "
                              << Describe(model) << "\n  hardware " << Describe(hardware);
            }
        }
    }
    std::printf("%-8s %ld cases: %ld one ulp away, %ld mismatches\n", op.name, cases, lastPlace,
                wrong);
    total += cases;
    mismatches += wrong;
  }
  EXPECT_EQ(mismatches, 0) << "of " << total;
}

}  // namespace
