// The eight transcendental instructions on the model's unit against the
// machine's own (x87_hw_execute), from random whole states: the operands
// drawn from each instruction's domain and from every class, empty and
// full stacks, every rounding and precision, every mask. The processor is
// faithful, not correctly rounded, and so is the model: a register these
// instructions write may differ by one unit in the last place, and C1
// with it (the direction of rounding); everything else is exact: the other
// flags, C0, C2, C3, TOP, the tags, FOP and every other register.
// X87_TRANSCENDENTAL_STATES sets how many states per instruction.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "conformance/StateMix.h"
#include "unit/LastPlace.h"
#include "x87/x87.h"
#include "x87/x87_host_unit.h"

namespace {

using unit_testing::UlpDistance;

struct Opcode {
  std::uint16_t opcode;
  const char* name;
  int written;  // ST(0) after, ST(0) and ST(1), or ST(1) before (ST(0) after the pop)
};
constexpr Opcode kOpcodes[] = {
    {0x1FE, "fsin", 1},   {0x1FF, "fcos", 1},  {0x1FB, "fsincos", 2}, {0x1F2, "fptan", 2},
    {0x1F3, "fpatan", 1}, {0x1F0, "f2xm1", 1}, {0x1F1, "fyl2x", 1},   {0x1F9, "fyl2xp1", 1},
};

long States() {
  const char* text = std::getenv("X87_TRANSCENDENTAL_STATES");
  return text == nullptr ? 20000 : std::strtol(text, nullptr, 10);
}

// A value from the instruction's domain, most of the time: |x| below 2^63
// for the trigonometric ones, below 1 for f2xm1, positive for fyl2x, small
// for fyl2xp1; the mix's own registers (every class) otherwise.
x87_f80 InDomain(conformance::StateMix& random, std::uint16_t opcode, bool second) {
  const std::uint64_t bits = random.Bits();
  const bool negative = (bits & 1) != 0 && !(opcode == 0x1F1 && !second);
  int exponent;
  switch (opcode) {
    case 0x1F0:  // |x| <= 1
      exponent = second ? 0x3FFF + static_cast<int>(random.Below(40)) - 20
                        : 0x3FFF - 1 - static_cast<int>(random.Below(70));
      break;
    case 0x1F9:  // |x| < 1 - sqrt(2)/2, y anything moderate
      exponent = second ? 0x3FFF + static_cast<int>(random.Below(40)) - 20
                        : 0x3FFD - 1 - static_cast<int>(random.Below(70));
      break;
    case 0x1F1:
    case 0x1F3:
      exponent = 0x3FFF + static_cast<int>(random.Below(200)) - 100;
      break;
    default:  // below 2^63, with its edges
      exponent = random.Below(8) == 0 ? 0x403E - static_cast<int>(random.Below(2))
                                      : 0x3FFF + static_cast<int>(random.Below(100)) - 70;
  }
  return {random.Bits() | 1ULL << 63,
          static_cast<std::uint16_t>((negative ? 0x8000 : 0) | exponent)};
}

std::string Describe(const x87_state& s) {
  std::ostringstream out;
  out << std::hex << "cw " << s.control << " sw " << s.status << " tw " << s.tag << " fop "
      << s.last_opcode << " R:";
  for (const x87_f80& r : s.registers) out << ' ' << r.sign_exponent << ':' << r.significand;
  return out.str();
}

TEST(TranscendentalUnit, MatchesTheHardwareWithinOneUlpOnRandomStates) {
  const long states = States();
  ASSERT_GT(states, 0) << "X87_TRANSCENDENTAL_STATES must be a positive count";
  conformance::StateMix random(0x7A4C0DEULL);
  for (const Opcode& op : kOpcodes) {
    long exact = 0, faulted = 0, lastPlace = 0, mismatches = 0;
    for (long n = 0; n < states; ++n) {
      std::uint8_t image[108];
      random.State(image);
      x87_state before{};  // generation 0, the newest: the image has none
      x87_state_from_fsave(&before, image);
      const int top = (before.status >> 11) & 7;
      for (int i = 0; i < 2; ++i)
        if (random.Below(4) != 0)
          before.registers[(top + i) & 7] = InDomain(random, op.opcode, i == 1);
      // The tags as the registers now are, as frstor would find them.
      x87_state_to_fsave(&before, image);
      x87_state_from_fsave(&before, image);
      x87_state model = before, hardware = before;
      std::uint32_t eflags = 0;
      // An exception already pending faults on both: the entry's tests
      // see to that.
      const int result = x87_execute(&model, op.opcode, nullptr, &eflags);
      ASSERT_EQ(result, x87_hw_execute(&hardware, op.opcode, nullptr, &eflags)) << op.name;
      if (result == X87_FAULT) {
        ++faulted;
        continue;
      }
      ASSERT_EQ(result, X87_OK) << op.name;

      // The registers written: ST(0), and ST(1) for the pushing ones.
      const int after = (hardware.status >> 11) & 7;
      bool sameElsewhere = model.control == hardware.control && model.tag == hardware.tag &&
                           model.last_opcode == hardware.last_opcode &&
                           (model.status & ~0x0200) == (hardware.status & ~0x0200);
      bool bitsEqual = model.status == hardware.status;
      bool withinOne = true;
      for (int r = 0; r < 8; ++r) {
        const x87_f80 &m = model.registers[r], &h = hardware.registers[r];
        const bool same = m.sign_exponent == h.sign_exponent && m.significand == h.significand;
        bitsEqual = bitsEqual && same;
        const bool written = ((r - after) & 7) < op.written;
        if (!same && !(written && UlpDistance(m, h) <= 1)) sameElsewhere = false;
        if (!same && written && UlpDistance(m, h) > 1) withinOne = false;
      }
      if (bitsEqual) {
        ++exact;
      } else if (sameElsewhere && withinOne) {
        ++lastPlace;
      } else {
        ++mismatches;
        if (mismatches <= 5)
          ADD_FAILURE() << op.name << " from " << Describe(before) << "\n  model    "
                        << Describe(model) << "\n  hardware " << Describe(hardware);
      }
    }
    std::printf("%-8s %ld states: %ld pending, %ld bit for bit, %ld one ulp away, %ld mismatches\n",
                op.name, states, faulted, exact, lastPlace, mismatches);
    EXPECT_EQ(mismatches, 0) << op.name;
  }
}

}  // namespace
