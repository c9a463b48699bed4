#pragma once

// The images the unit's state moves through memory in: fnstenv/fldenv's
// environment and fnsave/frstor's state in each mode (X87_MODE_*), and
// fxsave/fxrstor's area in its two layouts (X87_FXSAVE_*). Loading one does
// to the state what the instruction that loads it does; storing one writes
// what the instruction that stores it writes, and changes nothing.
#include <cstdint>

#include "ProcessorRules.h"
#include "unit/Instructions.h"
#include "x87/x87.h"

namespace x87::unit {

bool KnownMode(int mode);
// 14 or 28 bytes.
int EnvironmentBytes(int mode);

// The control word as the unit keeps it: reserved bit 6 set, bits 13-15
// clear.
std::uint16_t Kept(std::uint16_t control);
// ES and B as the flags and masks say.
void Summarise(x87_state& s);

void StoreEnvironment(const x87_state& s, int mode, Memory image);
void LoadEnvironment(x87_state& s, int mode, ReadOnlyMemory image, const ProcessorRules& rules);
// The environment, then ST(0) to ST(7), ten bytes each.
void StoreState(const x87_state& s, int mode, Memory image);
void LoadState(x87_state& s, int mode, ReadOnlyMemory image, const ProcessorRules& rules);
void StoreFxsave(const x87_state& s, int layout, Memory image, const ProcessorRules& rules);
void LoadFxsave(x87_state& s, int layout, ReadOnlyMemory image, const ProcessorRules& rules);

}  // namespace x87::unit
