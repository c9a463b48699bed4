/* The value calls of x87.h on the host's own x87 unit, where there is one (x86
 * and x86-64; the library defines X87_HARDWARE_ENGINE there): each
 * instruction alone under the given word with every exception masked, the
 * status word read straight after it and given as x87.h gives it. The
 * caller's own control word, exception flags, SF and pending exception are
 * left as they were (restoring raised flags costs an fnstenv and an
 * fldenv more), and so is EFLAGS but its arithmetic flags; the condition
 * codes and the registers below TOP are the call's, as the calling
 * conventions let them be. The whole unit on the host's, x87_hw_execute, is
 * a library of its own: x87_host_unit.h. */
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
x87_result x87_hw_fsin(x87_f80 a, uint16_t cw);
x87_result x87_hw_fcos(x87_f80 a, uint16_t cw);
x87_result x87_hw_fsincos(x87_f80 a, uint16_t cw, x87_f80 *cosine);
x87_result x87_hw_fptan(x87_f80 a, uint16_t cw);
x87_result x87_hw_fpatan(x87_f80 y, x87_f80 x, uint16_t cw);
x87_result x87_hw_f2xm1(x87_f80 a, uint16_t cw);
x87_result x87_hw_fyl2x(x87_f80 y, x87_f80 x, uint16_t cw);
x87_result x87_hw_fyl2xp1(x87_f80 y, x87_f80 x, uint16_t cw);

#ifdef __cplusplus
}
#endif

#endif
