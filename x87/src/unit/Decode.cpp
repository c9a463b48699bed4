#include "unit/Decode.h"

namespace x87::unit {

Kind KindOf(Opcode op) {
  const unsigned reg = op.Reg();
  if (!op.OnRegister()) {
    switch (op.group) {
      case 1:  // D9: reg 1 is none; fldenv, fldcw; fnstenv, fnstcw
        if (reg == 1) return Kind::None;
        if (reg == 4 || reg == 5) return Kind::Control;
        return reg >= 6 ? Kind::NoWait : Kind::Ordinary;
      case 3:  // DB: reg 4 and 6 are none
        return reg == 4 || reg == 6 ? Kind::None : Kind::Ordinary;
      case 5:  // DD: frstor; reg 5 none; fnsave, fnstsw
        if (reg == 5) return Kind::None;
        if (reg == 4) return Kind::Control;
        return reg >= 6 ? Kind::NoWait : Kind::Ordinary;
      default:
        return Kind::Ordinary;
    }
  }
  const unsigned m = op.modrm;
  switch (op.group) {
    case 1:
      if (m <= 0xD0 || (m >= 0xD8 && m <= 0xE1)) return Kind::Ordinary;
      if (m == 0xE4 || m == 0xE5 || (m >= 0xE8 && m <= 0xEE)) return Kind::Ordinary;
      if (m == 0xF4 || m == 0xF5 || m == 0xF6 || m == 0xF7 || m == 0xF8 || m == 0xFA || m == 0xFC ||
          m == 0xFD)
        return Kind::Ordinary;
      // f2xm1, fyl2x, fptan, fpatan; fyl2xp1, fsincos, fsin, fcos
      if ((m >= 0xF0 && m <= 0xF3) || m == 0xF9 || m == 0xFB || m >= 0xFE)
        return Kind::Transcendental;
      return Kind::None;
    case 2:
      return m <= 0xDF || m == 0xE9 ? Kind::Ordinary : Kind::None;
    case 3:
      if (m <= 0xDF || (m >= 0xE8 && m <= 0xF7)) return Kind::Ordinary;
      if (m == 0xE2 || m == 0xE3) return Kind::NoWait;  // fnclex, fninit
      if (m == 0xE0 || m == 0xE1 || m == 0xE4)
        return Kind::NoWait;  // the 8087's and 287's, now none
      return Kind::None;
    case 5:
      return m <= 0xEF ? Kind::Ordinary : Kind::None;
    case 6:
      return reg != 3 || m == 0xD9 ? Kind::Ordinary : Kind::None;
    case 7:
      if (m == 0xE0) return Kind::NoWait;  // fnstsw ax
      return m <= 0xDF || (m >= 0xE8 && m <= 0xF7) ? Kind::Ordinary : Kind::None;
    default:
      return Kind::Ordinary;
  }
}

}  // namespace x87::unit
