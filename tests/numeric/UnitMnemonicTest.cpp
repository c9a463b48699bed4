// The unit's opcodes by name: Intel's mnemonics, a register form and the
// memory forms of one instruction alike, aliases named for what they do.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "conformance/UnitMnemonic.h"
#include "x87/x87.h"

namespace {

using conformance::UnitMnemonic;

// Compares UnitMnemonic with a hand-written table, so a wrong name fails here even when the opcode
// is rightly known as an instruction. The arithmetic rows need care: 0x0E1 is fsub but 0x4E1 is
// fsubr, because the register forms that write to st(i) swap the two encodings.
TEST(UnitMnemonic, NamesEachFormAsIntelDoes) {
  const struct {
    // The low three bits of the escape byte (D8 to DF) in bits 8-10, above the ModRM byte. D9 E8
    // is thus 0x1E8, and DD 06 is 0x506. A ModRM byte of C0 or more is a register form.
    std::uint16_t opcode;
    std::string_view name;
  } cases[] = {
      {0x106, "fld"},
      {0x1C3, "fld"},
      {0x506, "fld"},
      {0x32E, "fld"},
      {0x1E8, "fld1"},
      {0x1EE, "fldz"},
      {0x7E0, "fnstsw"},
      {0x53E, "fnstsw"},
      {0x13E, "fnstcw"},
      {0x12E, "fldcw"},
      {0x136, "fnstenv"},
      {0x126, "fldenv"},
      {0x536, "fnsave"},
      {0x526, "frstor"},
      {0x3E2, "fnclex"},
      {0x3E3, "fninit"},
      {0x3E0, "fneni"},
      {0x3E1, "fndisi"},
      {0x3E4, "fnsetpm"},
      {0x1D0, "fnop"},
      {0x0C1, "fadd"},
      {0x4C1, "fadd"},
      {0x006, "fadd"},
      {0x406, "fadd"},
      {0x6C1, "faddp"},
      {0x206, "fiadd"},
      {0x606, "fiadd"},
      {0x0E1, "fsub"},
      {0x0E9, "fsubr"},
      {0x4E1, "fsubr"},
      {0x4E9, "fsub"},
      {0x6E1, "fsubrp"},
      {0x6E9, "fsubp"},
      {0x4F1, "fdivr"},
      {0x4F9, "fdiv"},
      {0x6F1, "fdivrp"},
      {0x6F9, "fdivp"},
      {0x0D1, "fcom"},
      {0x4D1, "fcom"},
      {0x4D9, "fcomp"},
      {0x6D1, "fcomp"},
      {0x6D9, "fcompp"},
      {0x5E1, "fucom"},
      {0x5E9, "fucomp"},
      {0x2E9, "fucompp"},
      {0x3E9, "fucomi"},
      {0x3F1, "fcomi"},
      {0x7E9, "fucomip"},
      {0x7F1, "fcomip"},
      {0x2C1, "fcmovb"},
      {0x2C9, "fcmove"},
      {0x2D1, "fcmovbe"},
      {0x2D9, "fcmovu"},
      {0x3C1, "fcmovnb"},
      {0x3C9, "fcmovne"},
      {0x3D1, "fcmovnbe"},
      {0x3D9, "fcmovnu"},
      {0x1C9, "fxch"},
      {0x5C9, "fxch"},
      {0x7C9, "fxch"},
      {0x1D9, "fstp"},
      {0x5D9, "fstp"},
      {0x7D1, "fstp"},
      {0x7D9, "fstp"},
      {0x33E, "fstp"},
      {0x5D1, "fst"},
      {0x116, "fst"},
      {0x5C1, "ffree"},
      {0x7C1, "ffreep"},
      {0x30E, "fisttp"},
      {0x50E, "fisttp"},
      {0x70E, "fisttp"},
      {0x73E, "fistp"},
      {0x71E, "fistp"},
      {0x72E, "fild"},
      {0x726, "fbld"},
      {0x736, "fbstp"},
      {0x1FD, "fscale"},
      {0x1F5, "fprem1"},
      {0x1F8, "fprem"},
      {0x1FA, "fsqrt"},
      {0x1FE, "fsin"},
      {0x1E5, "fxam"},
      {0x1F6, "fdecstp"},
      // A memory form names its instruction whatever its addressing.
      {0x145, "fld"},
      {0x185, "fld"},
      {0x7BC, "fistp"},
      // No instruction, or more than 11 bits.
      {0x10E, "(bad)"},
      {0x326, "(bad)"},
      {0x336, "(bad)"},
      {0x52E, "(bad)"},
      {0x1D1, "(bad)"},
      {0x1E2, "(bad)"},
      {0x1EF, "(bad)"},
      {0x2E8, "(bad)"},
      {0x3E5, "(bad)"},
      {0x3F9, "(bad)"},
      {0x5F1, "(bad)"},
      {0x6D8, "(bad)"},
      {0x7E1, "(bad)"},
      {0x7F9, "(bad)"},
      {0xD06, "(bad)"},
      {0x800, "(bad)"},
  };
  // Rows are independent: a mismatch is reported with its opcode in hex and the loop goes on.
  // 0xD06 must give "(bad)" although its low 11 bits, 0x506, are fld, so masking the argument
  // would fail here.
  for (const auto& c : cases) EXPECT_EQ(UnitMnemonic(c.opcode), c.name) << std::hex << c.opcode;
}

// Every opcode the unit knows as an instruction has a name, and no other.
TEST(UnitMnemonic, NamesEveryInstructionTheUnitKnows) {
  // 0x7FF is the largest 11-bit opcode, so the loop covers all 2048 values.
  for (unsigned opcode = 0; opcode <= 0x7FF; ++opcode) {
    const std::string_view name = UnitMnemonic(static_cast<std::uint16_t>(opcode));
    // The result is dereferenced for undefined opcodes too, so x87_instruction must return an
    // entry for every 11-bit value, marked by its kind.
    const bool instruction =
        x87_instruction(static_cast<std::uint16_t>(opcode))->kind != X87_KIND_UNDEFINED;
    // Comparing the two truth values catches both an instruction left unnamed and a name given to
    // an undefined opcode.
    EXPECT_EQ(name != "(bad)", instruction) << std::hex << opcode << " " << name;
  }
}

}  // namespace
