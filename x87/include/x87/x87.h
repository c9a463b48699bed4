/* The x87 floating-point unit's arithmetic, exact to the bit, from C99 and
 * any C++: an integer-only model of what each instruction computes on
 * 80-bit extended values, its flags and condition codes included, and of
 * the whole unit (x87_state, x87_execute) with its stack, tags and
 * responses to unmasked exceptions.
 *
 * Each value call takes the control word (its precision and rounding
 * fields; the exception masks are ignored, every exception is taken as
 * masked) and returns the bits of the status word the instruction produces
 * from a cleared status word; the unit's calls act on the state they are
 * given, its own control word included. No globals, no allocation: every
 * call is thread-safe. The ABI changes only with the major version. */
#ifndef X87_X87_H
#define X87_X87_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define X87_VERSION_MAJOR 4
#define X87_VERSION_MINOR 0
#define X87_VERSION_PATCH 0

/* An extended value: the 64-bit significand with its explicit integer bit,
 * and the sign with the 15-bit biased exponent. */
typedef struct x87_f80 {
  uint64_t significand;
  uint16_t sign_exponent;
} x87_f80;

/* 16 bytes: returned in registers on x86-64. */
typedef struct x87_result {
  uint64_t significand;
  uint16_t sign_exponent;
  uint16_t status;
} x87_result;

/* A store's memory image in the low bytes of `bits`. */
typedef struct x87_bits_result {
  uint64_t bits;
  uint16_t status;
} x87_bits_result;

/* The status word's bits as the calls report them: the six exception flags,
 * and the condition codes where the instruction defines them (C1 on an
 * inexact result: whether it was rounded up in magnitude; compares and
 * fxam: C0 C2 C3; fprem and fprem1: the quotient's low bits in C0 C3 C1 and
 * an incomplete reduction in C2; fxam's C1: the sign; the trigonometric
 * ones: C2 for an operand out of range). Bits an instruction
 * leaves undefined are 0. */
#define X87_IE 0x0001u
#define X87_DE 0x0002u
#define X87_ZE 0x0004u
#define X87_OE 0x0008u
#define X87_UE 0x0010u
#define X87_PE 0x0020u
#define X87_C0 0x0100u
#define X87_C1 0x0200u
#define X87_C2 0x0400u
#define X87_C3 0x4000u

/* With ST(0) = a and the source operand b. */
x87_result x87_fadd(x87_f80 a, x87_f80 b, uint16_t cw);   /* a + b */
x87_result x87_fsub(x87_f80 a, x87_f80 b, uint16_t cw);   /* a - b */
x87_result x87_fmul(x87_f80 a, x87_f80 b, uint16_t cw);   /* a * b */
x87_result x87_fdiv(x87_f80 a, x87_f80 b, uint16_t cw);   /* a / b */
x87_result x87_fprem(x87_f80 a, x87_f80 b, uint16_t cw);  /* a rem b, quotient truncated */
x87_result x87_fprem1(x87_f80 a, x87_f80 b, uint16_t cw); /* a rem b, quotient to nearest */
x87_result x87_fscale(x87_f80 a, x87_f80 b, uint16_t cw); /* a * 2^trunc(b) */

x87_result x87_fsqrt(x87_f80 a, uint16_t cw);
x87_result x87_frndint(x87_f80 a, uint16_t cw);
x87_result x87_fabs(x87_f80 a, uint16_t cw);
x87_result x87_fchs(x87_f80 a, uint16_t cw);
/* The exponent as the result, the significand through the pointer. */
x87_result x87_fxtract(x87_f80 a, uint16_t cw, x87_f80 *significand);

/* The status word with C0 C2 C3 as the compare sets them: a < b C0, a = b
 * C3, unordered C0 C2 C3. fcom raises invalid for any NaN, fucom only for a
 * signalling one. */
uint16_t x87_fcom(x87_f80 a, x87_f80 b, uint16_t cw);
uint16_t x87_fucom(x87_f80 a, x87_f80 b, uint16_t cw);
/* The class in C3 C2 C0 (unsupported 000, NaN 001, normal 010, infinity
 * 011, zero 100, denormal 110) and the sign in C1. */
uint16_t x87_fxam(x87_f80 a);

/* Stores, by the rounding control (fisttp: toward zero); the precision
 * control does not apply. */
x87_bits_result x87_fist16(x87_f80 a, uint16_t cw);
x87_bits_result x87_fist32(x87_f80 a, uint16_t cw);
x87_bits_result x87_fist64(x87_f80 a, uint16_t cw);
x87_bits_result x87_fisttp16(x87_f80 a, uint16_t cw);
x87_bits_result x87_fisttp32(x87_f80 a, uint16_t cw);
x87_bits_result x87_fisttp64(x87_f80 a, uint16_t cw);
x87_bits_result x87_fst32(x87_f80 a, uint16_t cw);
x87_bits_result x87_fst64(x87_f80 a, uint16_t cw);

/* Loads, exact. */
x87_result x87_fld32(uint32_t bits, uint16_t cw);
x87_result x87_fld64(uint64_t bits, uint16_t cw);
x87_result x87_fild16(int16_t n, uint16_t cw);
x87_result x87_fild32(int32_t n, uint16_t cw);
x87_result x87_fild64(int64_t n, uint16_t cw);

/* The transcendentals, every exception masked: results faithful to the
 * processor's, within one unit in the last place of them (correctly
 * rounded by the control word's rounding field; the precision control does
 * not apply), the flags and C1 exactly as it raises them. The
 * trigonometric ones reduce their operand by the processor's own 66-bit
 * pi. Out of range, |a| >= 2^63, they set C2 and raise nothing, and the
 * result is the operand, as the processor leaves it (fsincos's cosine too:
 * nothing is pushed). fptan's result is the tangent; the 1.0 the
 * instruction pushes after it is the unit's. The functions of two take
 * ST(1) first, y, and ST(0), x: fpatan is atan2(y, x), fyl2x y log2 x,
 * fyl2xp1 y log2(1 + x), each the value the instruction leaves after its
 * pop. */
x87_result x87_fsin(x87_f80 a, uint16_t cw);
x87_result x87_fcos(x87_f80 a, uint16_t cw);
/* The sine as the result, the cosine (which the instruction pushes)
 * through the pointer; the status is both results', C1 the sine's. */
x87_result x87_fsincos(x87_f80 a, uint16_t cw, x87_f80 *cosine);
x87_result x87_fptan(x87_f80 a, uint16_t cw);
x87_result x87_fpatan(x87_f80 y, x87_f80 x, uint16_t cw);
x87_result x87_f2xm1(x87_f80 a, uint16_t cw); /* 2^a - 1, for |a| <= 1 */
x87_result x87_fyl2x(x87_f80 y, x87_f80 x, uint16_t cw);
x87_result x87_fyl2xp1(x87_f80 y, x87_f80 x, uint16_t cw);

/* The whole unit: its registers, words, last opcode and the instruction
 * and data pointers with their selectors, as fnsave and frstor see them.
 * A call that takes a state checks its version first: one of another
 * version than X87_STATE_VERSION (a state never loaded or initialised, or
 * built for another layout of this struct) is refused with
 * X87_BAD_ARGUMENT, nothing touched. x87_init and every image load set it. */
#define X87_STATE_VERSION 1

typedef struct x87_state {
  uint32_t version;              /* X87_STATE_VERSION; x87_init and the image loads set it */
  uint16_t control, status, tag; /* tag: the full 16-bit tag word, two bits a physical register */
  uint16_t last_opcode;          /* FOP: the low 11 bits of the last non-control instruction */
  x87_f80 registers[8];          /* physical registers R0..R7; ST(i) is R[(TOP + i) & 7] */
  uint64_t instruction_pointer;  /* FIP */
  uint64_t data_pointer;         /* FDP */
  uint16_t instruction_selector; /* FCS */
  uint16_t data_selector;        /* FDS */
  uint8_t generation;            /* X87_GENERATION_*, the instructions the unit has */
} x87_state;

/* The processor's mode and operand size, which pick the layout and size of
 * the environment and state images. */
#define X87_MODE_PROTECTED_32 0 /* also 64-bit mode: 28 and 108 bytes */
#define X87_MODE_PROTECTED_16 1 /* 14 and 94 bytes */
#define X87_MODE_REAL_32 2      /* real or virtual-8086 mode, 32-bit operand size: 28 and 108 bytes */
#define X87_MODE_REAL_16 3      /* 14 and 94 bytes */

/* Where an instruction and its memory operand are, as FCS:FIP and FDS:FDP take them. */
typedef struct x87_address {
  uint64_t instruction;
  uint64_t data;
  uint16_t code_selector;
  uint16_t data_selector;
} x87_address;

/* What x87_execute, x87_run, x87_wait and the other calls of the unit
 * return. Nothing changes (state, memory, EFLAGS) unless the result is
 * X87_OK. */
#define X87_OK 0
#define X87_FAULT 1       /* #MF before executing: a waiting instruction with an exception pending */
#define X87_UNSUPPORTED 2 /* what the library does not model (the 8087's and 287's units) */
#define X87_BAD_ARGUMENT 3 /* an opcode above 11 bits, a pointer the instruction needs NULL,
                            * a state of another version, a mode or layout not listed */
#define X87_UNDEFINED 4 /* no instruction on this unit's generation: the processor's #UD */

/* The processors whose instructions a unit has (`generation` above, and
 * x87_instruction's), oldest first. The 486 and the Pentium added no x87
 * instruction: their units run what the 387's does. */
#define X87_GENERATION_8087 1
#define X87_GENERATION_287 2
#define X87_GENERATION_387 3
#define X87_GENERATION_486 4
#define X87_GENERATION_PENTIUM 5
#define X87_GENERATION_P6 6   /* fcmov, fcomi, fucomi */
#define X87_GENERATION_SSE3 7 /* fisttp */

/* The state after fninit, this version's, on the newest generation,
 * SSE3's, which a state whose `generation` is 0 (filled in field by field)
 * runs as too: control 037F, status 0, every register empty, FOP and the
 * pointers 0. Registers keep their contents. */
void x87_init(x87_state *s);
/* The same on the unit of `generation`, X87_GENERATION_387 to
 * X87_GENERATION_SSE3: an instruction newer than it returns X87_UNDEFINED.
 * The generation is the unit's, as the processor's own: fninit, frstor,
 * fldenv and the image loads below keep it. X87_UNSUPPORTED for the 8087
 * and the 287 (whose infinity control, denormal handling and stack faults
 * differ), X87_BAD_ARGUMENT for no generation, `s` untouched. */
int x87_init_generation(x87_state *s, int generation);

/* The images, to and from a state. Loading one is what the instruction
 * that loads it does to the unit, and sets the state's version; the
 * generation, the unit's and no part of an image, is kept (a state loaded
 * into is initialised first). Only empty or not is taken from the image's
 * tags (the unit tells the rest from the registers), ES and B are set from the flags and masks, FOP
 * keeps its low 11 bits. Saving one writes what the instruction that
 * stores it writes, the tags by each register's class, and leaves the
 * state as it is (fnstenv's masking and fnsave's reset are the
 * instructions', not these calls'). Each returns X87_OK, or
 * X87_BAD_ARGUMENT, nothing written, for a mode or layout it does not
 * know or (saving) a state of another version.
 *
 * fnstenv/fldenv's environment, 14 or 28 bytes by the mode, and
 * fnsave/frstor's state, the environment then ST(0) to ST(7) in ten bytes
 * each, 94 or 108 bytes. In protected mode the images hold FCS and FDS and
 * the pointers' low 16 or 32 bits, zero-extended when loaded; the 14-byte
 * one has no FOP, and loading it clears FOP, as this processor does. In
 * real mode they hold neither selector but the linear addresses
 * selector * 16 + pointer, 20 bits or 32 (split across two fields as the
 * processor stores them), and FOP in both sizes; loaded, a linear address
 * becomes the pointer, with its selector 0. */
int x87_state_from_fstenv(x87_state *s, int mode, const uint8_t *image);
int x87_state_to_fstenv(const x87_state *s, int mode, uint8_t *image);
int x87_state_from_fsave_mode(x87_state *s, int mode, const uint8_t *image);
int x87_state_to_fsave_mode(const x87_state *s, int mode, uint8_t *image);
/* The 108-byte image of 32-bit protected mode, X87_MODE_PROTECTED_32. */
int x87_state_from_fsave(x87_state *s, const uint8_t image[108]);
int x87_state_to_fsave(const x87_state *s, uint8_t image[108]);

/* fxsave/fxrstor's 512-byte area, its x87 part alone: FCW, FSW, the
 * abridged tag word (a bit a physical register, set where not empty), FOP,
 * the pointers, ST(0) to ST(7) in 16-byte slots; the bytes around them
 * (MXCSR, the XMM registers, the area's reserved end) are neither read nor
 * written. The 32-bit layout holds FIP and FDP in 32 bits with FCS and FDS;
 * the 64-bit one (fxsave64, fxrstor64: REX.W) in 64 bits without
 * selectors, which loading it sets to 0, the pointers sign-extended from
 * bit 47 as this processor keeps them. As this processor does, fxsave
 * writes FIP, FCS, FOP, FDP and FDS as 0 unless an exception is pending
 * (ES set), and fxrstor loads them whatever ES. */
#define X87_FXSAVE_32 0 /* fxsave, fxrstor */
#define X87_FXSAVE_64 1 /* fxsave64, fxrstor64 */
int x87_state_from_fxsave(x87_state *s, int layout, const uint8_t image[512]);
int x87_state_to_fxsave(const x87_state *s, int layout, uint8_t image[512]);

/* Executes one instruction, given by its 11-bit opcode as FOP holds it:
 * bits 10-8 the low three bits of its first byte (D8-DF), bits 7-0 its
 * ModR/M byte. `s` is never NULL (nor the image above).
 *
 * A memory form (ModR/M mod field 0, 1 or 2) reads or writes its operand
 * at `memory`, which the caller has decoded the address of and which holds
 * the operand's bytes, little-endian as the x87 stores them; fnstsw ax
 * writes AX there too. The operand and its bytes, by first byte and ModR/M
 * reg field (x87_instruction gives them for any opcode):
 *   D8 /0-/7  m32 real 4                DC /0-/7  m64 real 8
 *   DA /0-/7  m32 int 4                 DE /0-/7  m16 int 2
 *   D9        /0 /2 /3 m32 real 4; /4 fldenv, /6 fnstenv 28; /5 fldcw, /7 fnstcw 2
 *   DB        /0-/3 m32 int 4; /5 fld, /7 fstp m80 real 10
 *   DD        /0 /2 /3 m64 real 8, /1 fisttp m64 int 8; /4 frstor, /6 fnsave 108;
 *             /7 fnstsw 2
 *   DF        /0-/3 m16 int 2; /5 fild, /7 fistp m64 int 8; /4 fbld, /6 fbstp m80 BCD 10
 *   DF E0     fnstsw ax: AX, 2
 *   D9 /1, DB /4, DB /6, DD /5: no instruction, no operand
 * The environment and state images are the 32-bit protected-mode ones,
 * and the pointers stay as they are but where fldenv and frstor load them
 * (x87_execute_at below takes the mode and where the instruction is).
 * `eflags` is read by fcmov and written (ZF, PF, CF; OF, SF, AF cleared)
 * by fcomi, fucomi and their popping forms; it may be NULL for every other
 * instruction, as `memory` may for the register forms.
 *
 * In this order: X87_BAD_ARGUMENT for a state of another version, an
 * opcode above 0x7FF, a memory form or fnstsw ax with `memory` NULL,
 * fcmov, fcomi or fucomi (popping or not) with `eflags` NULL, a state
 * whose `generation` x87_init_generation does not set (0 aside);
 * X87_UNDEFINED for no x87 instruction, or one newer than the state's
 * generation (the processor's #UD, which comes before #MF); X87_FAULT for
 * a waiting instruction (every one but fnstsw, fnstcw, fnclex, fninit,
 * fnstenv, fnsave and the 8087's and 287's fneni, fndisi, fnsetpm) while
 * an exception is pending: an unmasked flag raised in the status word,
 * whatever ES says, as the processor finds it; else X87_OK, the
 * instruction run. The transcendentals (f2xm1, fyl2x, fptan, fpatan,
 * fyl2xp1, fsincos, fsin, fcos) give results faithful to the processor's,
 * within one unit in the last place of them; their flags, C2, the stack
 * and every other register exactly as it does. */
int x87_execute(x87_state *s, uint16_t opcode, void *memory, uint32_t *eflags);
/* x87_execute in `mode` (X87_MODE_*, the images' layout and size: 14 or
 * 28 bytes for fldenv and fnstenv, 94 or 108 for frstor and fnsave), the
 * instruction at `where`. As this processor does, every instruction but
 * the control ones (those x87_instruction flags X87_KEEPS_OPCODE, which
 * keep FOP) sets FCS:FIP to where->code_selector:where->instruction, the
 * address of its first byte, prefixes included; a memory form sets
 * FDS:FDP to where->data_selector:where->data, its operand's, and a
 * register form keeps them. fninit and fnsave clear all four with FOP.
 * In real mode the selectors are the segments, and the images store the
 * linear addresses. `where` NULL leaves the pointers as they are, as
 * x87_execute does. X87_BAD_ARGUMENT too for a mode not listed. */
int x87_execute_at(x87_state *s, uint16_t opcode, int mode, void *memory, uint32_t *eflags,
                   const x87_address *where);
/* What an 11-bit opcode is, read from the same table x87_execute runs
 * by, for an emulator's decoder: its mnemonic, whether it waits, its
 * operands and memory operand, and the processor that introduced it.
 * x87_instruction returns the entry of `opcode`, which lives as long as
 * the library, or NULL above 0x7FF. Later versions only add fields at the
 * struct's end and values to the lists below, so that a caller built
 * against this header reads what it knows. */
#define X87_KIND_UNDEFINED 0 /* kind: no x87 instruction, #UD */
#define X87_KIND_WAITING 1   /* kind: #MF first when an exception is pending */
#define X87_KIND_NO_WAIT 2   /* kind: runs whatever is pending */

#define X87_TRANSCENDENTAL 0x01u /* flag: its results within one ulp of the processor's */
#define X87_KEEPS_OPCODE 0x02u   /* flag: a control instruction, FOP not set to its opcode */
#define X87_READS_EFLAGS 0x04u   /* flag: fcmov */
#define X87_WRITES_EFLAGS 0x08u  /* flag: fcomi, fucomi and their popping forms */
#define X87_NO_EXCEPTIONS 0x10u  /* flag: raises no exception flag from any state (see can_fault) */

/* The operands, ST(i) being the register the ModR/M rm field names. */
#define X87_OPERANDS_NONE 0    /* none, or ST(0) and ST(1) implied */
#define X87_OPERANDS_ST0_STI 1 /* ST(0), ST(i): ST(0) the destination */
#define X87_OPERANDS_STI_ST0 2 /* ST(i), ST(0): ST(i) the destination */
#define X87_OPERANDS_STI 3     /* ST(i) alone, or beside ST(0) implied */
#define X87_OPERANDS_MEMORY 4  /* a memory form (mod 0-2), an instruction or not */
#define X87_OPERANDS_AX 5      /* fnstsw ax, which x87_execute writes at `memory` */

/* The memory operand's format; its size in memory_bytes. */
#define X87_MEMORY_NONE 0
#define X87_MEMORY_FLOAT32 1
#define X87_MEMORY_FLOAT64 2
#define X87_MEMORY_FLOAT80 3
#define X87_MEMORY_INT16 4
#define X87_MEMORY_INT32 5
#define X87_MEMORY_INT64 6
#define X87_MEMORY_BCD 7
#define X87_MEMORY_CONTROL_WORD 8
#define X87_MEMORY_STATUS_WORD 9
#define X87_MEMORY_ENVIRONMENT 10 /* 28 bytes (14 with a 16-bit operand size) */
#define X87_MEMORY_STATE 11       /* 108 bytes (94 with a 16-bit operand size) */

/* memory_access, a bit mask: no x87 instruction both reads and writes its
 * operand, so X87_READS | X87_WRITES is never given. */
#define X87_READS 1  /* memory_access: the operand is read, never written */
#define X87_WRITES 2 /* memory_access: written, never read */

typedef struct x87_instruction_info {
  const char *mnemonic; /* Intel's, lower case, as x87_execute's comment names them; "(bad)" for none */
  uint8_t kind;         /* X87_KIND_UNDEFINED, X87_KIND_WAITING, X87_KIND_NO_WAIT */
  uint8_t flags;        /* X87_TRANSCENDENTAL, X87_KEEPS_OPCODE, X87_*_EFLAGS */
  uint8_t operands;     /* X87_OPERANDS_* */
  uint8_t generation;   /* X87_GENERATION_* that introduced it, 0 for none; an alias as its instruction */
  uint8_t memory_format; /* X87_MEMORY_* */
  uint8_t memory_access; /* X87_READS, X87_WRITES, 0 without an operand */
  uint16_t memory_bytes; /* 0 without an operand */
} x87_instruction_info;

const x87_instruction_info *x87_instruction(uint16_t opcode);

/* An instruction decoded once, for an emulator to decode at translation
 * time, check its operand's page, and run it as often as the code does:
 * x87_decode fills it for an 11-bit opcode in a mode, x87_run runs it. A
 * caller reads the fields; it never writes them. */
typedef struct x87_decoded {
  const x87_instruction_info *instruction; /* the table's entry, as x87_instruction(opcode) */
  uint16_t opcode;       /* the 11-bit opcode */
  uint8_t mode;          /* X87_MODE_*, as decoded for */
  uint8_t memory_access; /* X87_READS, X87_WRITES (a mask, never both); 0 without an operand */
  uint16_t memory_bytes; /* by the mode: fldenv, fnstenv 14 or 28; frstor, fnsave 94 or 108 */
  uint8_t waits;         /* 1: a waiting instruction, X87_FAULT while an exception is pending */
  /* 1: running it can raise an exception flag (IE to PE in the status
   * word, a stack fault's IE too), which, unmasked, makes the next waiting
   * instruction return X87_FAULT. 0 (X87_NO_EXCEPTIONS) for none from any
   * state: fnop, fxam, ffree, ffreep, fincstp, fdecstp, fnclex, fninit,
   * fneni, fndisi, fnsetpm, fnstcw, fnstsw, fnstenv, fnsave, and fldcw,
   * fldenv and frstor, which load flags and masks (an exception pending
   * after them is one they were given, none raised); 0 too for what is no
   * instruction. fstp's alias D9 D8+i is 1: it raises a stack fault on
   * some processors, though not on the one the unit follows. Whether the
   * instruction itself returns X87_FAULT when one is pending is `waits`. */
  uint8_t can_fault;
  const void *unit_entry; /* the unit's own, x87_run's dispatch; opaque */
} x87_decoded;

/* X87_OK, `d` filled, for every opcode up to 0x7FF (no instruction as
 * such, kind X87_KIND_UNDEFINED, which x87_run refuses as x87_execute
 * does) in an X87_MODE_*; X87_BAD_ARGUMENT, `d` untouched, for an opcode
 * above 0x7FF, no mode, or `d` NULL. */
int x87_decode(uint16_t opcode, int mode, x87_decoded *d);
/* x87_execute of the decoded opcode, with its checks in their order and
 * its results, in the decoded mode (the image layouts it picks) and at
 * `where`, the instruction's and its operand's addresses (NULL: the
 * pointers left as they are). `s` and `d`, as x87_decode filled it, are
 * never NULL. */
int x87_run(x87_state *s, const x87_decoded *d, void *memory, uint32_t *eflags,
            const x87_address *where);

/* fwait: X87_FAULT while an unmasked exception is pending (as above),
 * X87_BAD_ARGUMENT for a state of another version, else X87_OK. */
int x87_wait(const x87_state *s);

/* The library's version, "MAJOR.MINOR.PATCH". */
const char *x87_version(void);

#ifdef __cplusplus
}
#endif

#endif
