// The control instructions, and fldenv, fnstenv, frstor and fnsave in the
// mode they run in (the images' layouts are Images.cpp's).
#include "unit/Entry.h"
#include "unit/Images.h"
#include "unit/Instructions.h"

namespace x87::unit {

void Initialise(x87_state& s) {
  s.version = X87_STATE_VERSION;
  s.control = ControlWord::kPowerOn;
  s.status = 0;
  s.tag = 0xFFFF;
  s.last_opcode = 0;
  s.instruction_pointer = s.data_pointer = 0;
  s.instruction_selector = s.data_selector = 0;
}

void LoadControl(x87_state& s, std::uint16_t word) {
  s.control = Kept(word);
  Summarise(s);
}

void NoOperation(Unit&, const Operation&) {}

void Initialise(Unit& u, const Operation&) { Initialise(u.State()); }

void ClearExceptions(Unit& u, const Operation&) {
  x87_state& s = u.State();
  s.status = static_cast<std::uint16_t>(s.status &
                                        ~(X87Flags::kAll | kStackFault | kErrorSummary | kBusy));
}

void LoadControlWord(Unit& u, const Operation& o) {
  LoadControl(u.State(), static_cast<std::uint16_t>(o.memory.Read(2)));
}

void StoreControlWord(Unit& u, const Operation& o) { o.memory.Write(u.State().control, 2); }

// fnstsw m16 and fnstsw ax, which the unit writes where the memory operand
// would be.
void StoreStatusWord(Unit& u, const Operation& o) { o.memory.Write(u.State().status, 2); }

void LoadEnvironment(Unit& u, const Operation& o) {
  LoadEnvironment(u.State(), o.mode, o.memory.Reading(), u.Rules());
}

// Every exception masked after: none is pending any more.
void StoreEnvironment(Unit& u, const Operation& o) {
  x87_state& s = u.State();
  StoreEnvironment(s, o.mode, o.memory);
  LoadControl(s, static_cast<std::uint16_t>(s.control | X87Flags::kAll));
}

void RestoreState(Unit& u, const Operation& o) {
  LoadState(u.State(), o.mode, o.memory.Reading(), u.Rules());
}

void SaveState(Unit& u, const Operation& o) {
  StoreState(u.State(), o.mode, o.memory);
  Initialise(u.State());
}

}  // namespace x87::unit

extern "C" void x87_init(x87_state* s) {
  x87::unit::Initialise(*s);
  s->generation = X87_GENERATION_SSE3;
}
