/* The calls of x87.h on the host's own x87 unit, where there is one (x86
 * and x86-64; the library defines X87_HARDWARE_ENGINE there): each
 * instruction alone under the given word with every exception masked, the
 * status word read straight after it and given as x87.h gives it. The
 * caller's own control word, exception flags, SF and pending exception are
 * left as they were (restoring raised flags costs an fnstenv and an
 * fldenv more), and so is EFLAGS but its arithmetic flags; the condition
 * codes and the registers below TOP are the call's, as the calling
 * conventions let them be. */
#ifndef X87_X87_HARDWARE_H
#define X87_X87_HARDWARE_H

#include "x87/x87.h"

#ifdef __cplusplus
extern "C" {
#endif

x87_result x87_hw_fadd(x87_f80 a, x87_f80 b, uint16_t cw);
x87_result x87_hw_fsub(x87_f80 a, x87_f80 b, uint16_t cw);
x87_result x87_hw_fmul(x87_f80 a, x87_f80 b, uint16_t cw);
x87_result x87_hw_fdiv(x87_f80 a, x87_f80 b, uint16_t cw);
x87_result x87_hw_fprem(x87_f80 a, x87_f80 b, uint16_t cw);
x87_result x87_hw_fprem1(x87_f80 a, x87_f80 b, uint16_t cw);
x87_result x87_hw_fscale(x87_f80 a, x87_f80 b, uint16_t cw);
x87_result x87_hw_fsqrt(x87_f80 a, uint16_t cw);
x87_result x87_hw_frndint(x87_f80 a, uint16_t cw);
x87_result x87_hw_fabs(x87_f80 a, uint16_t cw);
x87_result x87_hw_fchs(x87_f80 a, uint16_t cw);
x87_result x87_hw_fxtract(x87_f80 a, uint16_t cw, x87_f80 *significand);
uint16_t x87_hw_fcom(x87_f80 a, x87_f80 b, uint16_t cw);
uint16_t x87_hw_fucom(x87_f80 a, x87_f80 b, uint16_t cw);
uint16_t x87_hw_fxam(x87_f80 a);
x87_bits_result x87_hw_fist16(x87_f80 a, uint16_t cw);
x87_bits_result x87_hw_fist32(x87_f80 a, uint16_t cw);
x87_bits_result x87_hw_fist64(x87_f80 a, uint16_t cw);
x87_bits_result x87_hw_fisttp16(x87_f80 a, uint16_t cw);
x87_bits_result x87_hw_fisttp32(x87_f80 a, uint16_t cw);
x87_bits_result x87_hw_fisttp64(x87_f80 a, uint16_t cw);
x87_bits_result x87_hw_fst32(x87_f80 a, uint16_t cw);
x87_bits_result x87_hw_fst64(x87_f80 a, uint16_t cw);
x87_result x87_hw_fld32(uint32_t bits, uint16_t cw);
x87_result x87_hw_fld64(uint64_t bits, uint16_t cw);
x87_result x87_hw_fild16(int16_t n, uint16_t cw);
x87_result x87_hw_fild32(int32_t n, uint16_t cw);
x87_result x87_hw_fild64(int64_t n, uint16_t cw);

/* x87_execute on the host's unit: the state loaded by frstor, the
 * instruction, the state saved by fnsave; the caller's own x87 state and
 * EFLAGS (its alignment check, AC, included; the arithmetic flags aside)
 * are saved and restored around it. It returns what x87_execute returns,
 * refusing what it refuses in the same order before anything runs: an
 * exception pending is found from the flags and masks, as frstor finds it,
 * so that a waiting instruction is never run into #MF (no signal in the
 * caller's process), whatever ES the state says. The pointers fnstenv and
 * fnsave store are written as 0. FOP is the caller's opcode after an
 * ordinary instruction; a control instruction whose FOP a context switch
 * lost (the host's kernel may keep FOP only with an exception pending) is
 * run again, three times at most. */
int x87_hw_execute(x87_state *s, uint16_t opcode, void *memory, uint32_t *eflags);

#ifdef __cplusplus
}
#endif

#endif
