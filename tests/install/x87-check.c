/* The x87 library from C99, as its users call it: known cases, each with
 * the bits and the status the machine's own x87 gives; where the build has
 * the host's unit (X87_HARDWARE_ENGINE, from x87.pc or the CMake target),
 * some of them on it too, which needs the C++ runtime in a C program's link;
 * where it links the host's whole unit too (X87_HOST_UNIT, from
 * x87-host-unit.pc or x87::host-unit), an instruction on it. */
#include <stdio.h>
#include <string.h>
#include <x87/x87.h>
#if defined(X87_HARDWARE_ENGINE)
#include <x87/x87_hardware.h>
#endif
#if defined(X87_HOST_UNIT)
#include <x87/x87_host_unit.h>
#endif

/* The sign is bit 15 of the first argument and the integer bit is bit 63 of the second, so -1 is
   BFFF:8000000000000000. */
static x87_f80 f80(unsigned sign_exponent, unsigned long long significand) {
  x87_f80 v;
  v.significand = significand;
  v.sign_exponent = (uint16_t)sign_exponent;
  return v;
}

static int failures = 0, passes = 0;

/* Compares raw bits and status with no tolerance: -0 does not pass for +0, and a stray flag or C1
   alone fails a case. */
static void expect(const char *what, x87_result got, unsigned sign_exponent,
                   unsigned long long significand, unsigned status) {
  if (got.sign_exponent == sign_exponent && got.significand == significand &&
      got.status == status) {
    ++passes;
    return;
  }
  ++failures;
  printf("FAILED %s: %04X:%016llX status %04X, expected %04X:%016llX status %04X\n", what,
         got.sign_exponent, (unsigned long long)got.significand, got.status, sign_exponent,
         significand, status);
}

/* Puts the stored bits in the significand and zero in the exponent on both sides, so expect judges
   just the bits and the status. */
static void expect_bits(const char *what, x87_bits_result got, unsigned long long bits,
                        unsigned status) {
  x87_result as_result;
  as_result.significand = got.bits;
  as_result.sign_exponent = 0;
  as_result.status = got.status;
  expect(what, as_result, 0, bits, status);
}

static void expect_status(const char *what, uint16_t got, unsigned status) {
  x87_result as_result;
  memset(&as_result, 0, sizeof as_result);
  as_result.status = got;
  expect(what, as_result, 0, 0, status);
}

#if defined(X87_HOST_UNIT)
static int same_state(const x87_state *a, const x87_state *b) {
  int i, same = a->control == b->control && a->status == b->status && a->tag == b->tag &&
                a->last_opcode == b->last_opcode;
  for (i = 0; i < 8; ++i)
    same = same && a->registers[i].significand == b->registers[i].significand &&
           a->registers[i].sign_exponent == b->registers[i].sign_exponent;
  return same;
}
#endif

int main(void) {
  const x87_f80 one = f80(0x3FFF, 0x8000000000000000ULL), two = f80(0x4000, 0x8000000000000000ULL);
  const x87_f80 three = f80(0x4000, 0xC000000000000000ULL), five = f80(0x4001, 0xA000000000000000ULL);
  const x87_f80 p1 = f80(0x3FFA, 0xCCCCCCCCCCCCCE00ULL), hundred = f80(0x4005, 0xC800000000000000ULL);
  const x87_f80 p2 = f80(0x4001, 0xA0000000000000F0ULL);
  const uint16_t program = 0x1332, nearest = 0x037F, toward_zero = 0x0F7F, down = 0x077F;
  x87_f80 significand;

  /* The window's last line: p1 * 100 = 5 + 15 * 2^-57, exact; truncated, 5. */
  expect("p1 * 100", x87_fmul(p1, hundred, program), 0x4001, 0xA0000000000000F0ULL, 0);
  expect_bits("trunc p2", x87_fist64(p2, 0x1F32), 5, X87_PE);
  expect("the double nearest 0.01", x87_fld64(0x3F847AE147AE147BULL, program), 0x3FF8,
         0xA3D70A3D70A3D800ULL, 0);
  /* C1: whether the inexact result was rounded up in magnitude. */
  expect("1/3 to nearest", x87_fdiv(one, three, nearest), 0x3FFD, 0xAAAAAAAAAAAAAAABULL,
         X87_PE | X87_C1);
  expect("1/3 toward zero", x87_fdiv(one, three, toward_zero), 0x3FFD, 0xAAAAAAAAAAAAAAAAULL,
         X87_PE);
  expect("-1/3 down", x87_fdiv(f80(0xBFFF, 0x8000000000000000ULL), three, down), 0xBFFD,
         0xAAAAAAAAAAAAAAABULL, X87_PE | X87_C1);
  expect("1/3 at 24 bits", x87_fdiv(one, three, 0x007F), 0x3FFD, 0xAAAAAB0000000000ULL,
         X87_PE | X87_C1);
  expect("sqrt 2", x87_fsqrt(two, nearest), 0x3FFF, 0xB504F333F9DE6484ULL, X87_PE);
  expect("1 / 0", x87_fdiv(one, f80(0, 0), nearest), 0x7FFF, 0x8000000000000000ULL, X87_ZE);
  expect("5 rem 3", x87_fprem(five, three, nearest), 0x4000, 0x8000000000000000ULL, X87_C1);
  expect("exponent of 5", x87_fxtract(five, nearest, &significand), 0x4000, 0x8000000000000000ULL,
         0);
  expect("significand of 5", x87_fabs(significand, nearest), 0x3FFF, 0xA000000000000000ULL, 0);
  expect_bits("0.01 to a double", x87_fst64(f80(0x3FF8, 0xA3D70A3D70A3D70AULL), nearest),
              0x3F847AE147AE147BULL, X87_PE | X87_C1);
  expect_bits("2^63 to an int64", x87_fist64(f80(0x403E, 0x8000000000000000ULL), nearest),
              0x8000000000000000ULL, X87_IE);
  expect_status("1 against 2", x87_fcom(one, two, nearest), X87_C0);
  expect_status("1 against a quiet NaN, unordered",
                x87_fucom(one, f80(0x7FFF, 0xC000000000000000ULL), nearest),
                X87_C0 | X87_C2 | X87_C3);
  expect_status("examine -0", x87_fxam(f80(0x8000, 0)), X87_C3 | X87_C1);
  expect("int32 -7", x87_fild32(-7, nearest), 0xC001, 0xE000000000000000ULL, 0);
  {
    /* The whole unit: fld1, fadd m64 2.0, fnstsw m16, as the README shows. */
    x87_state s;
    double two = 2.0;
    uint16_t sw = 0;
    x87_init(&s);
    if (x87_execute(&s, 0x1E8, NULL, NULL) != X87_OK || x87_execute(&s, 0x406, &two, NULL) != X87_OK ||
        x87_execute(&s, 0x53E, &sw, NULL) != X87_OK) {
      ++failures;
      printf("FAILED the unit: an instruction was refused\n");
    } else {
      const x87_f80 top = s.registers[(s.status >> 11) & 7];
      x87_result as_result;
      as_result.significand = top.significand;
      as_result.sign_exponent = top.sign_exponent;
      as_result.status = sw;
      expect("the unit: 1 + 2, fnstsw", as_result, 0x4000, 0xC000000000000000ULL, 0x3800);
    }
    /* An unmasked invalid pending: the next waiting instruction faults. */
    s.control = 0x037E;
    s.status |= 0x0081;
    if (x87_execute(&s, 0x1E8, NULL, NULL) != X87_FAULT || x87_execute(&s, 0x3E2, NULL, NULL) != X87_OK) {
      ++failures;
      printf("FAILED the unit: pending invalid not faulting, or fnclex refused\n");
    } else {
      ++passes;
    }
  }
  {
    /* The pointers, as an emulator hands them in: fld m64 at 0008:00401000
     * reading 0010:00602000, then fnstenv (which records nothing of its
     * own) gives them back with FOP; real mode's 14-byte one holds the
     * linear addresses 00401080 and 00602100, 20 bits of them. */
    x87_state s;
    double two = 2.0;
    uint8_t env[28], real[14];
    x87_address where;
    unsigned ip, cs, op, dp, ds;
    where.instruction = 0x401000u;
    where.data = 0x602000u;
    where.code_selector = 0x8;
    where.data_selector = 0x10;
    x87_init(&s);
    if (x87_execute_at(&s, 0x506, X87_MODE_PROTECTED_32, &two, NULL, &where) != X87_OK ||
        x87_execute_at(&s, 0x136, X87_MODE_PROTECTED_32, env, NULL, &where) != X87_OK ||
        x87_state_to_fstenv(&s, X87_MODE_REAL_16, real) != X87_OK) {
      ++failures;
      printf("FAILED the pointers: an instruction or an image was refused\n");
    } else {
      ip = env[12] | env[13] << 8 | (unsigned)env[14] << 16 | (unsigned)env[15] << 24;
      cs = env[16] | env[17] << 8;
      op = env[18] | env[19] << 8;
      dp = env[20] | env[21] << 8 | (unsigned)env[22] << 16 | (unsigned)env[23] << 24;
      ds = env[24] | env[25] << 8;
      if (ip != 0x401000u || cs != 0x8 || op != 0x506 || dp != 0x602000u || ds != 0x10 ||
          (real[6] | real[7] << 8) != 0x1080 || (real[8] | real[9] << 8) != 0x0506 ||
          (real[10] | real[11] << 8) != 0x2100 || (real[12] | real[13] << 8) != 0x0000) {
        ++failures;
        printf("FAILED the pointers: fnstenv gave %04X:%08X FOP %03X, %04X:%08X\n", cs, ip, op, ds,
               dp);
      } else {
        ++passes;
      }
    }
    /* A state of another version is refused, untouched. */
    s.version = X87_STATE_VERSION + 1;
    if (x87_execute(&s, 0x1E8, NULL, NULL) != X87_BAD_ARGUMENT) {
      ++failures;
      printf("FAILED a state of another version was run\n");
    } else {
      ++passes;
    }
  }
#if defined(X87_HARDWARE_ENGINE)
  expect("1/3 to nearest, host", x87_hw_fdiv(one, three, nearest), 0x3FFD, 0xAAAAAAAAAAAAAAABULL,
         X87_PE | X87_C1);
  expect_bits("trunc p2, host", x87_hw_fist64(p2, 0x1F32), 5, X87_PE);
  printf("engines: model, host\n");
#else
  printf("engines: model\n");
#endif
#if defined(X87_HOST_UNIT)
  {
    /* fld1 on the host's unit leaves the state the model's does. */
    x87_state model, host;
    x87_init(&model);
    host = model;
    if (x87_execute(&model, 0x1E8, NULL, NULL) != X87_OK ||
        x87_hw_execute(&host, 0x1E8, NULL, NULL) != X87_OK ||
        !same_state(&model, &host)) {
      ++failures;
      printf("FAILED fld1 on the host's unit: not the model's state\n");
    } else {
      ++passes;
    }
  }
  printf("units: model, host\n");
#else
  printf("units: model\n");
#endif
  {
    /* DD 3E, fnstsw m16: no wait, two bytes written. */
    const x87_instruction_info *info = x87_instruction(0x53E);
    if (info == NULL || strcmp(info->mnemonic, "fnstsw") != 0 || info->kind != X87_KIND_NO_WAIT ||
        info->memory_bytes != 2 || info->memory_access != X87_WRITES ||
        x87_instruction(0x800) != NULL) {
      ++failures;
      printf("FAILED x87_instruction\n");
    } else {
      ++passes;
    }
  }
  {
    /* Decoded once, run twice: fadd m64 of 2.0 after fld1 is 3, as
     * x87_execute gives; fnsave's image is 94 bytes in 16-bit protected
     * mode; a Pentium's unit has no fcomi (#UD before the #MF pending). */
    x87_decoded fadd, fnsave, fcomi;
    x87_state by_run, by_execute, pentium;
    double two = 2.0;
    uint32_t eflags = 0;
    int run_once, run_twice, executed;
    x87_init(&by_run);
    x87_execute(&by_run, 0x1E8, NULL, NULL);
    by_execute = by_run;
    if (x87_decode(0x406, X87_MODE_PROTECTED_32, &fadd) != X87_OK ||
        x87_decode(0x536, X87_MODE_PROTECTED_16, &fnsave) != X87_OK ||
        x87_decode(0x3F1, X87_MODE_PROTECTED_32, &fcomi) != X87_OK) {
      ++failures;
      printf("FAILED x87_decode\n");
    } else {
      run_once = x87_run(&by_run, &fadd, &two, NULL, NULL);
      run_twice = x87_run(&by_run, &fadd, &two, NULL, NULL);
      executed = x87_execute(&by_execute, 0x406, &two, NULL);
      executed = executed != X87_OK ? executed : x87_execute(&by_execute, 0x406, &two, NULL);
      if (run_once != X87_OK || run_twice != X87_OK || executed != X87_OK ||
          by_run.registers[7].sign_exponent != 0x4001 ||
          by_run.registers[7].significand != 0xA000000000000000ULL ||
          by_run.status != by_execute.status ||
          by_run.registers[7].significand != by_execute.registers[7].significand ||
          strcmp(fadd.instruction->mnemonic, "fadd") != 0 || fadd.memory_bytes != 8 ||
          fadd.memory_access != X87_READS || !fadd.waits || !fadd.can_fault) {
        ++failures;
        printf("FAILED x87_run of fadd m64: 1 + 2 + 2 not 5 as x87_execute gives\n");
      } else {
        ++passes;
      }
      if (fnsave.memory_bytes != 94 || fnsave.memory_access != X87_WRITES || fnsave.waits ||
          fnsave.can_fault) {
        ++failures;
        printf("FAILED fnsave decoded in 16-bit protected mode: %u bytes\n",
               (unsigned)fnsave.memory_bytes);
      } else {
        ++passes;
      }
      if (x87_init_generation(&pentium, X87_GENERATION_PENTIUM) != X87_OK) {
        ++failures;
        printf("FAILED x87_init_generation for the Pentium\n");
      } else {
        pentium.control = 0x037E; /* IE unmasked and raised: #MF pending */
        pentium.status |= 0x0081;
        if (x87_run(&pentium, &fcomi, NULL, &eflags, NULL) != X87_UNDEFINED ||
            x87_execute(&pentium, 0x1E8, NULL, NULL) != X87_FAULT ||
            x87_init_generation(&pentium, X87_GENERATION_287) != X87_UNSUPPORTED) {
          ++failures;
          printf("FAILED a Pentium's unit: fcomi not X87_UNDEFINED, or fld1 not X87_FAULT\n");
        } else {
          ++passes;
        }
      }
    }
  }
  if (strcmp(x87_version(), "4.0.0") != 0) {
    ++failures;
    printf("FAILED version: %s\n", x87_version());
  }
  printf("%d passed, %d failed\n", passes, failures);
  return failures == 0 ? 0 : 1;
}
