/* A harness of its own, as an emulator's would be: reads "OP 64 RC A B" lines
 * of add, sub, mul and div, computes each with the C compiler's long double
 * (the x87 on x86 Linux) and completes the line with " -> RESULT FLAGS".
 * The C library's exception flags have no denormal flag: it never says d. */
#include <fenv.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  char op[8], pc[4], rc[4], line[256];
  unsigned ea, eb;
  unsigned long long ma, mb;
  while (fgets(line, sizeof line, stdin)) {
    if (line[0] == '#') fputs(line, stdout); /* the header and the trailer, as they are */
    if (line[0] == '#' || sscanf(line, "%7s %3s %3s %x:%llx %x:%llx", op, pc, rc, &ea, &ma, &eb, &mb) != 7) continue;
    union { long double v; struct { unsigned long long m; unsigned short e; } bits; } a, b, r;
    a.bits.m = ma, a.bits.e = (unsigned short)ea, b.bits.m = mb, b.bits.e = (unsigned short)eb;
    fesetround(!strcmp(rc, "ne") ? FE_TONEAREST : !strcmp(rc, "dn") ? FE_DOWNWARD : !strcmp(rc, "up") ? FE_UPWARD : FE_TOWARDZERO);
    feclearexcept(FE_ALL_EXCEPT);
    r.v = op[0] == 'a' ? a.v + b.v : op[0] == 's' ? a.v - b.v : op[0] == 'm' ? a.v * b.v : a.v / b.v;
    int raised = fetestexcept(FE_ALL_EXCEPT);
    char flags[8] = "", *f = flags;
    for (const char *l = "izoup"; *l; ++l) if (raised & (*l == 'i' ? FE_INVALID : *l == 'z' ? FE_DIVBYZERO : *l == 'o' ? FE_OVERFLOW : *l == 'u' ? FE_UNDERFLOW : FE_INEXACT)) *f++ = *l;
    printf("%s %s %s %04X:%016llX %04X:%016llX -> %04X:%016llX %s\n", op, pc, rc, ea, ma, eb, mb, r.bits.e, r.bits.m, *flags ? flags : "-");
  }
  return 0;
}
