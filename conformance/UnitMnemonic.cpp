#include "conformance/UnitMnemonic.h"

namespace conformance {
namespace {

constexpr std::string_view kBad = "(bad)";

// The memory forms by group and ModR/M reg field.
constexpr std::string_view kOnMemory[8][8] = {
    {"fadd", "fmul", "fcom", "fcomp", "fsub", "fsubr", "fdiv", "fdivr"},          // D8 m32
    {"fld", kBad, "fst", "fstp", "fldenv", "fldcw", "fnstenv", "fnstcw"},         // D9
    {"fiadd", "fimul", "ficom", "ficomp", "fisub", "fisubr", "fidiv", "fidivr"},  // DA m32int
    {"fild", "fisttp", "fist", "fistp", kBad, "fld", kBad, "fstp"},               // DB
    {"fadd", "fmul", "fcom", "fcomp", "fsub", "fsubr", "fdiv", "fdivr"},          // DC m64
    {"fld", "fisttp", "fst", "fstp", "frstor", kBad, "fnsave", "fnstsw"},         // DD
    {"fiadd", "fimul", "ficom", "ficomp", "fisub", "fisubr", "fidiv", "fidivr"},  // DE m16int
    {"fild", "fisttp", "fist", "fistp", "fbld", "fild", "fbstp", "fistp"},        // DF
};

// The register forms whose mnemonic the reg field alone decides; those of
// D9, DA, DB, DE D8-DF and DF E0-FF are one opcode each, below. In DC and
// DE the reversed and plain subtractions and divisions swap places, as
// Intel names them (DC E0+i, ST(i) = ST(0) - ST(i), is fsubr).
constexpr std::string_view kOnRegisters[8][8] = {
    {"fadd", "fmul", "fcom", "fcomp", "fsub", "fsubr", "fdiv", "fdivr"},           // D8
    {},                                                                            // D9
    {"fcmovb", "fcmove", "fcmovbe", "fcmovu", kBad, kBad, kBad, kBad},             // DA
    {"fcmovnb", "fcmovne", "fcmovnbe", "fcmovnu", kBad, "fucomi", "fcomi", kBad},  // DB
    {"fadd", "fmul", "fcom", "fcomp", "fsubr", "fsub", "fdivr", "fdiv"},           // DC
    {"ffree", "fxch", "fst", "fstp", "fucom", "fucomp", kBad, kBad},               // DD
    {"faddp", "fmulp", "fcomp", kBad, "fsubrp", "fsubp", "fdivrp", "fdivp"},       // DE
    {"ffreep", "fxch", "fstp", "fstp", kBad, "fucomip", "fcomip", kBad},           // DF
};

// D9 E0-FF, one instruction each (the transcendentals too, which the unit
// leaves to the processor but which are instructions all the same).
constexpr std::string_view kD9E0[32] = {
    "fchs",  "fabs",    kBad,     kBad,      "ftst",    "fxam",   kBad,      kBad,
    "fld1",  "fldl2t",  "fldl2e", "fldpi",   "fldlg2",  "fldln2", "fldz",    kBad,
    "f2xm1", "fyl2x",   "fptan",  "fpatan",  "fxtract", "fprem1", "fdecstp", "fincstp",
    "fprem", "fyl2xp1", "fsqrt",  "fsincos", "frndint", "fscale", "fsin",    "fcos",
};

// DB E0-E7: the 8087's and 287's no-wait controls (none now) and the two
// that remain.
constexpr std::string_view kDBE0[8] = {"fneni",   "fndisi", "fnclex", "fninit",
                                       "fnsetpm", kBad,     kBad,     kBad};

std::string_view OnRegisters(unsigned group, unsigned modrm) {
  const unsigned reg = (modrm >> 3) & 7U;
  switch (group) {
    case 1:
      if (modrm >= 0xE0) return kD9E0[modrm - 0xE0];
      if (reg == 0) return "fld";
      if (reg == 1) return "fxch";
      if (reg == 3) return "fstp";  // D9 D8+i, fstp's alias
      return modrm == 0xD0 ? "fnop" : kBad;
    case 2:
      if (modrm == 0xE9) return "fucompp";
      break;
    case 3:
      if (reg == 4) return kDBE0[modrm & 7U];
      break;
    case 6:
      if (reg == 3) return modrm == 0xD9 ? "fcompp" : kBad;
      break;
    case 7:
      if (reg == 4) return modrm == 0xE0 ? "fnstsw" : kBad;
      break;
    default:
      break;
  }
  const std::string_view name = kOnRegisters[group][reg];
  return name.empty() ? kBad : name;
}

}  // namespace

std::string_view UnitMnemonic(std::uint16_t opcode11) {
  if (opcode11 > 0x7FF) return kBad;
  const unsigned group = (opcode11 >> 8) & 7U, modrm = opcode11 & 0xFFU;
  if (modrm >= 0xC0) return OnRegisters(group, modrm);
  return kOnMemory[group][(modrm >> 3) & 7U];
}

}  // namespace conformance
