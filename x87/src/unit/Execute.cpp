// One instruction from its opcode, once the checks of Entry.h let it run.
#include "unit/Decode.h"
#include "unit/Entry.h"
#include "unit/Instructions.h"
#include "unit/ProcessorRules.h"

namespace x87::unit {
namespace {

// fcmov's conditions from EFLAGS' CF (bit 0), PF (bit 2) and ZF (bit 6),
// by the ModR/M reg field: below, equal, below or equal, unordered.
bool Condition(unsigned reg, std::uint32_t eflags) {
  const bool cf = (eflags & 0x01U) != 0, pf = (eflags & 0x04U) != 0, zf = (eflags & 0x40U) != 0;
  switch (reg & 3U) {
    case 0:
      return cf;
    case 1:
      return zf;
    case 2:
      return cf || zf;
    default:
      return pf;
  }
}

constexpr Format kArithmeticFormats[] = {Format::Float32, Format::Int32, Format::Float64,
                                         Format::Int16};

void OnMemory(Unit& u, Opcode op, const Memory& m) {
  x87_state& s = u.State();
  const unsigned reg = op.Reg();
  switch (op.group) {
    case 0:
    case 2:
    case 4:
    case 6: {
      const Format format = kArithmeticFormats[op.group / 2];
      if (reg == 2 || reg == 3) return CompareWithMemory(u, format, m, reg == 3 ? 1 : 0);
      return ArithmeticWithMemory(u, reg, format, m);
    }
    case 1:
      switch (reg) {
        case 0:
          return LoadFromMemory(u, Format::Float32, m);
        case 2:
        case 3:
          return StoreToMemory(u, Format::Float32, false, reg == 3, m);
        case 4:
          return LoadEnvironment(s, m.Bytes());
        case 5:
          return LoadControl(s, static_cast<std::uint16_t>(m.Read(2)));
        case 6:
          // Every exception masked after: none is pending any more.
          StoreEnvironment(s, m.Bytes());
          return LoadControl(s, static_cast<std::uint16_t>(s.control | X87Flags::kAll));
        default:
          return m.Write(s.control, 2);
      }
    case 3:
      switch (reg) {
        case 0:
          return LoadFromMemory(u, Format::Int32, m);
        case 5:
          return LoadExtended(u, m);
        case 7:
          return StoreExtended(u, m);
        default:
          return StoreToMemory(u, Format::Int32, reg == 1, reg != 2, m);
      }
    case 5:
      switch (reg) {
        case 0:
          return LoadFromMemory(u, Format::Float64, m);
        case 4:
          x87_state_from_fsave(&s, m.Bytes());
          return;
        case 6:
          x87_state_to_fsave(&s, m.Bytes());
          return Initialise(s);
        case 7:
          return m.Write(s.status, 2);
        case 1:  // fisttp m64
          return StoreToMemory(u, Format::Int64, true, true, m);
        default:
          return StoreToMemory(u, Format::Float64, false, reg == 3, m);
      }
    default:  // 7, DF
      switch (reg) {
        case 0:
          return LoadFromMemory(u, Format::Int16, m);
        case 4:
          return LoadBcd(u, m);
        case 5:
          return LoadFromMemory(u, Format::Int64, m);
        case 6:
          return StoreBcd(u, m);
        case 7:
          return StoreToMemory(u, Format::Int64, false, true, m);
        default:
          return StoreToMemory(u, Format::Int16, reg == 1, reg != 2, m);
      }
  }
}

// `eflags` points where the instruction uses it, as Entry.h checks.
void OnRegisters(Unit& u, Opcode op, const Memory& m, std::uint32_t* eflags) {
  const unsigned reg = op.Reg();
  const int i = op.Rm();
  switch (op.group) {
    case 0:  // D8: ST(0) = ST(0) op ST(i); fcom, fcomp
      if (reg == 2 || reg == 3) return CompareWithRegister(u, i, Ordering::Ordered, reg == 3);
      return ArithmeticWithRegister(u, reg, 0, i, false);
    case 1:
      if (reg == 0) return LoadRegister(u, i);
      if (reg == 1) return Exchange(u, i);
      if (reg == 3) return StoreToRegisterAlias(u, i);
      if (op.modrm == 0xD0) return;  // fnop
      if (op.modrm >= 0xE8 && op.modrm <= 0xEE) return LoadConstant(u, op.modrm);
      StackTopInstruction(u, op.modrm);
      return;
    case 2:  // DA
      if (op.modrm == 0xE9) return CompareWithRegister(u, 1, Ordering::Unordered, 2);
      return ConditionalMove(u, i, Condition(reg, *eflags));
    case 3:  // DB
      if (reg < 4) return ConditionalMove(u, i, !Condition(reg, *eflags));
      if (op.modrm == 0xE2) return ClearExceptions(u.State());
      if (op.modrm == 0xE3) return Initialise(u.State());
      if (reg == 5 || reg == 6)
        return CompareToEflags(u, i, reg == 5 ? Ordering::Unordered : Ordering::Ordered, false,
                               *eflags);
      return;  // the 8087's and 287's, none now
    case 4:    // DC: ST(i) = ST(0) op ST(i) as for D8; fcom and fcomp again
      if (reg == 2 || reg == 3) return CompareWithRegister(u, i, Ordering::Ordered, reg == 3);
      return ArithmeticWithRegister(u, reg, i, i, false);
    case 5:  // DD
      switch (reg) {
        case 0:  // ffree
          u.Free(i);
          if (kFreeClearsC1) u.SetC1(false);
          return;
        case 1:
          return Exchange(u, i);
        case 2:
        case 3:
          return StoreToRegister(u, i, reg == 3);
        default:
          return CompareWithRegister(u, i, Ordering::Unordered, reg == 5);
      }
    case 6:  // DE: as DC, popping; fcomp again, fcompp
      if (reg == 2) return CompareWithRegister(u, i, Ordering::Ordered, 1);
      if (reg == 3) return CompareWithRegister(u, 1, Ordering::Ordered, 2);
      return ArithmeticWithRegister(u, reg, i, i, true);
    default:  // DF
      switch (reg) {
        case 0:  // ffreep
          u.Free(i);
          if (kFreeClearsC1) u.SetC1(false);
          return u.Pop();
        case 1:
          return Exchange(u, i);
        case 2:
        case 3:
          return StoreToRegister(u, i, true);
        case 4:
          return m.Write(u.State().status, 2);
        default:
          return CompareToEflags(u, i, reg == 5 ? Ordering::Unordered : Ordering::Ordered, true,
                                 *eflags);
      }
  }
}

}  // namespace
}  // namespace x87::unit

using namespace x87::unit;

extern "C" {

int x87_wait(const x87_state* s) { return Pending(*s) ? X87_FAULT : X87_OK; }

int x87_execute(x87_state* s, uint16_t opcode, void* memory, uint32_t* eflags) {
  const int refusal = Refusal(*s, opcode, memory, eflags);
  if (refusal != X87_OK) return refusal;
  const Opcode op = Opcode::Of(opcode);
  if (KindOf(op) == Kind::Ordinary) s->last_opcode = opcode;
  Unit u(*s);
  const Memory m(memory);
  if (op.OnRegister()) {
    OnRegisters(u, op, m, eflags);
  } else {
    OnMemory(u, op, m);
  }
  return X87_OK;
}

}  // extern "C"
