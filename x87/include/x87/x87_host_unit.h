/* The whole x87 unit of x87.h (x87_execute) on the host's own, where there
 * is one (x86 and x86-64): a library of its own beside the model's,
 * x87-host-unit (the CMake target x87::host-unit, x87-host-unit.pc), which
 * defines X87_HOST_UNIT for its users. Its 2048 instruction stubs stay out
 * of a program that needs only the model. */
#ifndef X87_X87_HOST_UNIT_H
#define X87_X87_HOST_UNIT_H

#include "x87/x87.h"

#ifdef __cplusplus
extern "C" {
#endif

/* x87_execute on the host's unit: the state loaded by frstor, the
 * instruction, the state saved by fnsave; the caller's own x87 state and
 * EFLAGS (its alignment check, AC, included; the arithmetic flags aside)
 * are saved and restored around it. It returns what x87_execute returns,
 * refusing what it refuses in the same order before anything runs (an
 * instruction newer than the state's generation too, which the host may
 * have): an exception pending is found from the flags and masks, as
 * frstor finds it, so that a waiting instruction is never run into #MF (no
 * signal in the caller's process), whatever ES the state says. The pointers are as
 * x87_execute leaves them (the host's instructions record this process's
 * addresses): the state's, in what fnstenv and fnsave store too, but where
 * fldenv and frstor load them and fninit and fnsave clear them. FOP is the caller's opcode after an
 * ordinary instruction; a control instruction whose FOP a context switch
 * lost (the host's kernel may keep FOP only with an exception pending) is
 * run again, three times at most. */
int x87_hw_execute(x87_state *s, uint16_t opcode, void *memory, uint32_t *eflags);

#ifdef __cplusplus
}
#endif

#endif
