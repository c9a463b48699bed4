// Every x87 instruction by its encoding: a memory row stands for its
// group and ModR/M reg field under every mod below 3 and every rm, a
// register row for a range of ModR/M bytes (ST(i) in the rm field). An
// opcode no row names is no instruction (#UD).
#include "unit/InstructionTable.h"

#include <array>
#include <iterator>
#include <utility>

#include "unit/Direct.h"
#include "unit/Instructions.h"

namespace x87::unit {
namespace {

constexpr int BytesOf(std::uint8_t format) {
  switch (format) {
    case X87_MEMORY_INT16:
    case X87_MEMORY_CONTROL_WORD:
    case X87_MEMORY_STATUS_WORD:
      return 2;
    case X87_MEMORY_FLOAT32:
    case X87_MEMORY_INT32:
      return 4;
    case X87_MEMORY_FLOAT64:
    case X87_MEMORY_INT64:
      return 8;
    case X87_MEMORY_FLOAT80:
    case X87_MEMORY_BCD:
      return 10;
    case X87_MEMORY_ENVIRONMENT:
      return 28;
    case X87_MEMORY_STATE:
      return 108;
    default:
      return 0;
  }
}

constexpr Format NumericFormatOf(std::uint8_t format) {
  switch (format) {
    case X87_MEMORY_FLOAT64:
      return Format::Float64;
    case X87_MEMORY_INT16:
      return Format::Int16;
    case X87_MEMORY_INT32:
      return Format::Int32;
    case X87_MEMORY_INT64:
      return Format::Int64;
    default:
      return Format::Float32;
  }
}

// An entry as the rows write it: the mnemonic and handler, then what
// differs from a waiting 8087 instruction that writes FOP.
struct Is : Instruction {
  constexpr Is(const char* mnemonic, Handler handler)
      : Instruction{{mnemonic, X87_KIND_WAITING, 0, X87_OPERANDS_NONE, X87_GENERATION_8087,
                     X87_MEMORY_NONE, 0, 0},
                    handler} {}
  constexpr Is Memory(std::uint8_t format, std::uint8_t access) const {
    Is is = *this;
    is.info.memory_format = format;
    is.info.memory_access = access;
    is.info.memory_bytes = static_cast<std::uint16_t>(BytesOf(format));
    is.format = NumericFormatOf(format);
    return is;
  }
  constexpr Is Reads(std::uint8_t format) const { return Memory(format, X87_READS); }
  constexpr Is Writes(std::uint8_t format) const { return Memory(format, X87_WRITES); }
  constexpr Is Operands(std::uint8_t operands) const {
    Is is = *this;
    is.info.operands = operands;
    return is;
  }
  constexpr Is Since(std::uint8_t generation) const {
    Is is = *this;
    is.info.generation = generation;
    return is;
  }
  // A control instruction that waits, or one that does not: neither sets
  // FOP to itself.
  constexpr Is KeepsOpcode() const {
    Is is = *this;
    is.info.flags |= X87_KEEPS_OPCODE;
    return is;
  }
  constexpr Is NoWait() const {
    Is is = KeepsOpcode();
    is.info.kind = X87_KIND_NO_WAIT;
    return is;
  }
  constexpr Is Transcendental() const {
    Is is = *this;
    is.info.flags |= X87_TRANSCENDENTAL;
    return is;
  }
  // Raises no exception flag from any state.
  constexpr Is Quiet() const { return Flags(X87_NO_EXCEPTIONS); }
  constexpr Is Flags(std::uint8_t flags) const {
    Is is = *this;
    is.info.flags |= flags;
    return is;
  }
  constexpr Is Doing(Arithmetic arithmetic) const {
    Is is = *this;
    is.arithmetic = arithmetic;
    return is;
  }
  constexpr Is Unordered() const {
    Is is = *this;
    is.ordering = Ordering::Unordered;
    return is;
  }
  constexpr Is Pops(int pops) const {
    Is is = *this;
    is.pops = pops;
    return is;
  }
  constexpr Is WithSt1() const {
    Is is = *this;
    is.withSt1 = true;
    return is;
  }
  constexpr Is Truncates() const {
    Is is = *this;
    is.truncates = true;
    return is;
  }
  constexpr Is When(Condition condition, bool negated = false) const {
    Is is = Flags(X87_READS_EFLAGS).Operands(X87_OPERANDS_ST0_STI).Since(X87_GENERATION_P6);
    is.condition = condition;
    is.negated = negated;
    return is;
  }
  constexpr Is Constant(int constant) const {
    Is is = *this;
    is.constant = constant;
    return is;
  }
};

struct Row {
  std::uint16_t first, last;  // register rows: the opcodes; memory rows: group << 8 | reg
  bool memory;
  Instruction is;
};

// D8 /r and the like: the first byte and the reg field.
constexpr Row M(unsigned first, unsigned reg, Is is) {
  is.info.operands = X87_OPERANDS_MEMORY;
  return {static_cast<std::uint16_t>((first & 7U) << 8 | reg), 0, true, is};
}
// D9 C0+i and the like: the first byte and the ModR/M bytes from `from` to `to`.
constexpr Row R(unsigned first, unsigned from, unsigned to, Is is) {
  return {static_cast<std::uint16_t>((first & 7U) << 8 | from),
          static_cast<std::uint16_t>((first & 7U) << 8 | to), false, is};
}

constexpr std::uint8_t kSt0StI = X87_OPERANDS_ST0_STI, kStISt0 = X87_OPERANDS_STI_ST0,
                       kStI = X87_OPERANDS_STI;
constexpr std::uint8_t kF32 = X87_MEMORY_FLOAT32, kF64 = X87_MEMORY_FLOAT64,
                       kF80 = X87_MEMORY_FLOAT80, kI16 = X87_MEMORY_INT16, kI32 = X87_MEMORY_INT32,
                       kI64 = X87_MEMORY_INT64, kBcd = X87_MEMORY_BCD;
constexpr std::uint8_t k287 = X87_GENERATION_287, k387 = X87_GENERATION_387,
                       kSse3 = X87_GENERATION_SSE3, kP6 = X87_GENERATION_P6;
using enum Arithmetic;

// One row a line, for the table to read as one.
// clang-format off
// The arithmetic on memory: D8, DA, DC and DE, which differ in the format.
#define X87_ARITHMETIC_ON_MEMORY(first, f, format)                                       \
  M(first, 0, Is(f "add", ArithmeticWithMemory).Reads(format).Doing(Add)),              \
      M(first, 1, Is(f "mul", ArithmeticWithMemory).Reads(format).Doing(Multiply)),     \
      M(first, 2, Is(f "com", CompareWithMemory).Reads(format)),                        \
      M(first, 3, Is(f "comp", CompareWithMemory).Reads(format).Pops(1)),               \
      M(first, 4, Is(f "sub", ArithmeticWithMemory).Reads(format).Doing(TopMinusOther)), \
      M(first, 5, Is(f "subr", ArithmeticWithMemory).Reads(format).Doing(OtherMinusTop)), \
      M(first, 6, Is(f "div", ArithmeticWithMemory).Reads(format).Doing(TopOverOther)), \
      M(first, 7, Is(f "divr", ArithmeticWithMemory).Reads(format).Doing(OtherOverTop))

constexpr Row kRows[] = {
    // D8
    X87_ARITHMETIC_ON_MEMORY(0xD8, "f", kF32),
    R(0xD8, 0xC0, 0xC7, Is("fadd", ArithmeticWithRegister).Operands(kSt0StI).Doing(Add)),
    R(0xD8, 0xC8, 0xCF, Is("fmul", ArithmeticWithRegister).Operands(kSt0StI).Doing(Multiply)),
    R(0xD8, 0xD0, 0xD7, Is("fcom", CompareWithRegister).Operands(kStI)),
    R(0xD8, 0xD8, 0xDF, Is("fcomp", CompareWithRegister).Operands(kStI).Pops(1)),
    R(0xD8, 0xE0, 0xE7, Is("fsub", ArithmeticWithRegister).Operands(kSt0StI).Doing(TopMinusOther)),
    R(0xD8, 0xE8, 0xEF, Is("fsubr", ArithmeticWithRegister).Operands(kSt0StI).Doing(OtherMinusTop)),
    R(0xD8, 0xF0, 0xF7, Is("fdiv", ArithmeticWithRegister).Operands(kSt0StI).Doing(TopOverOther)),
    R(0xD8, 0xF8, 0xFF, Is("fdivr", ArithmeticWithRegister).Operands(kSt0StI).Doing(OtherOverTop)),
    // D9
    M(0xD9, 0, Is("fld", LoadFromMemory).Reads(kF32)),
    M(0xD9, 2, Is("fst", StoreToMemory).Writes(kF32)),
    M(0xD9, 3, Is("fstp", StoreToMemory).Writes(kF32).Pops(1)),
    M(0xD9, 4, Is("fldenv", LoadEnvironment).Reads(X87_MEMORY_ENVIRONMENT).KeepsOpcode().Quiet()),
    M(0xD9, 5, Is("fldcw", LoadControlWord).Reads(X87_MEMORY_CONTROL_WORD).KeepsOpcode().Quiet()),
    M(0xD9, 6, Is("fnstenv", StoreEnvironment).Writes(X87_MEMORY_ENVIRONMENT).NoWait().Quiet()),
    M(0xD9, 7, Is("fnstcw", StoreControlWord).Writes(X87_MEMORY_CONTROL_WORD).NoWait().Quiet()),
    R(0xD9, 0xC0, 0xC7, Is("fld", LoadRegister).Operands(kStI)),
    R(0xD9, 0xC8, 0xCF, Is("fxch", Exchange).Operands(kStI)),
    R(0xD9, 0xD0, 0xD0, Is("fnop", NoOperation).Quiet()),
    R(0xD9, 0xD8, 0xDF, Is("fstp", StoreToRegisterAlias<StoreAlias::D9D8>).Operands(kStI).Pops(1)),  // undocumented
    R(0xD9, 0xE0, 0xE0, Is("fchs", ChangeSign)),
    R(0xD9, 0xE1, 0xE1, Is("fabs", Absolute)),
    R(0xD9, 0xE4, 0xE4, Is("ftst", Test)),
    R(0xD9, 0xE5, 0xE5, Is("fxam", Examine).Quiet()),
    R(0xD9, 0xE8, 0xE8, Is("fld1", LoadConstant).Constant(0)),
    R(0xD9, 0xE9, 0xE9, Is("fldl2t", LoadConstant).Constant(1)),
    R(0xD9, 0xEA, 0xEA, Is("fldl2e", LoadConstant).Constant(2)),
    R(0xD9, 0xEB, 0xEB, Is("fldpi", LoadConstant).Constant(3)),
    R(0xD9, 0xEC, 0xEC, Is("fldlg2", LoadConstant).Constant(4)),
    R(0xD9, 0xED, 0xED, Is("fldln2", LoadConstant).Constant(5)),
    R(0xD9, 0xEE, 0xEE, Is("fldz", LoadConstant).Constant(6)),
    R(0xD9, 0xF0, 0xF0, Is("f2xm1", TwoToXMinusOne).Transcendental()),
    R(0xD9, 0xF1, 0xF1, Is("fyl2x", YLog2X).Transcendental()),
    R(0xD9, 0xF2, 0xF2, Is("fptan", Tangent).Transcendental()),
    R(0xD9, 0xF3, 0xF3, Is("fpatan", Arctangent).Transcendental()),
    R(0xD9, 0xF4, 0xF4, Is("fxtract", Extract)),
    R(0xD9, 0xF5, 0xF5, Is("fprem1", PartialRemainderNearest).Since(k387)),
    R(0xD9, 0xF6, 0xF6, Is("fdecstp", DecrementTop).Quiet()),
    R(0xD9, 0xF7, 0xF7, Is("fincstp", IncrementTop).Quiet()),
    R(0xD9, 0xF8, 0xF8, Is("fprem", PartialRemainder)),
    R(0xD9, 0xF9, 0xF9, Is("fyl2xp1", YLog2XPlus1).Transcendental()),
    R(0xD9, 0xFA, 0xFA, Is("fsqrt", SquareRoot)),
    R(0xD9, 0xFB, 0xFB, Is("fsincos", SineCosine).Transcendental().Since(k387)),
    R(0xD9, 0xFC, 0xFC, Is("frndint", RoundToIntegral)),
    R(0xD9, 0xFD, 0xFD, Is("fscale", Scale)),
    R(0xD9, 0xFE, 0xFE, Is("fsin", Sine).Transcendental().Since(k387)),
    R(0xD9, 0xFF, 0xFF, Is("fcos", Cosine).Transcendental().Since(k387)),
    // DA
    X87_ARITHMETIC_ON_MEMORY(0xDA, "fi", kI32),
    R(0xDA, 0xC0, 0xC7, Is("fcmovb", ConditionalMove).When(Condition::Below)),
    R(0xDA, 0xC8, 0xCF, Is("fcmove", ConditionalMove).When(Condition::Equal)),
    R(0xDA, 0xD0, 0xD7, Is("fcmovbe", ConditionalMove).When(Condition::BelowOrEqual)),
    R(0xDA, 0xD8, 0xDF, Is("fcmovu", ConditionalMove).When(Condition::Unordered)),
    R(0xDA, 0xE9, 0xE9, Is("fucompp", CompareWithRegister).Unordered().WithSt1().Pops(2).Since(k387)),
    // DB
    M(0xDB, 0, Is("fild", LoadFromMemory).Reads(kI32)),
    M(0xDB, 1, Is("fisttp", StoreToMemory).Writes(kI32).Truncates().Pops(1).Since(kSse3)),
    M(0xDB, 2, Is("fist", StoreToMemory).Writes(kI32)),
    M(0xDB, 3, Is("fistp", StoreToMemory).Writes(kI32).Pops(1)),
    M(0xDB, 5, Is("fld", LoadExtended).Reads(kF80)),
    M(0xDB, 7, Is("fstp", StoreExtended).Writes(kF80).Pops(1)),
    R(0xDB, 0xC0, 0xC7, Is("fcmovnb", ConditionalMove).When(Condition::Below, true)),
    R(0xDB, 0xC8, 0xCF, Is("fcmovne", ConditionalMove).When(Condition::Equal, true)),
    R(0xDB, 0xD0, 0xD7, Is("fcmovnbe", ConditionalMove).When(Condition::BelowOrEqual, true)),
    R(0xDB, 0xD8, 0xDF, Is("fcmovnu", ConditionalMove).When(Condition::Unordered, true)),
    // The 8087's and 287's controls, nothing now.
    R(0xDB, 0xE0, 0xE0, Is("fneni", NoOperation).NoWait().Quiet()),
    R(0xDB, 0xE1, 0xE1, Is("fndisi", NoOperation).NoWait().Quiet()),
    R(0xDB, 0xE2, 0xE2, Is("fnclex", ClearExceptions).NoWait().Quiet()),
    R(0xDB, 0xE3, 0xE3, Is("fninit", Initialise).NoWait().Quiet()),
    R(0xDB, 0xE4, 0xE4, Is("fnsetpm", NoOperation).NoWait().Quiet().Since(k287)),
    R(0xDB, 0xE8, 0xEF, Is("fucomi", CompareToEflags).Operands(kSt0StI).Unordered().Flags(X87_WRITES_EFLAGS).Since(kP6)),
    R(0xDB, 0xF0, 0xF7, Is("fcomi", CompareToEflags).Operands(kSt0StI).Flags(X87_WRITES_EFLAGS).Since(kP6)),
    // DC; the reversed register forms have their names swapped, as Intel
    // names them (DC E0+i, ST(i) = ST(0) - ST(i), is fsubr).
    X87_ARITHMETIC_ON_MEMORY(0xDC, "f", kF64),
    R(0xDC, 0xC0, 0xC7, Is("fadd", ArithmeticWithRegister).Operands(kStISt0).Doing(Add)),
    R(0xDC, 0xC8, 0xCF, Is("fmul", ArithmeticWithRegister).Operands(kStISt0).Doing(Multiply)),
    R(0xDC, 0xD0, 0xD7, Is("fcom", CompareWithRegister).Operands(kStI)),            // undocumented
    R(0xDC, 0xD8, 0xDF, Is("fcomp", CompareWithRegister).Operands(kStI).Pops(1)),   // undocumented
    R(0xDC, 0xE0, 0xE7, Is("fsubr", ArithmeticWithRegister).Operands(kStISt0).Doing(TopMinusOther)),
    R(0xDC, 0xE8, 0xEF, Is("fsub", ArithmeticWithRegister).Operands(kStISt0).Doing(OtherMinusTop)),
    R(0xDC, 0xF0, 0xF7, Is("fdivr", ArithmeticWithRegister).Operands(kStISt0).Doing(TopOverOther)),
    R(0xDC, 0xF8, 0xFF, Is("fdiv", ArithmeticWithRegister).Operands(kStISt0).Doing(OtherOverTop)),
    // DD
    M(0xDD, 0, Is("fld", LoadFromMemory).Reads(kF64)),
    M(0xDD, 1, Is("fisttp", StoreToMemory).Writes(kI64).Truncates().Pops(1).Since(kSse3)),
    M(0xDD, 2, Is("fst", StoreToMemory).Writes(kF64)),
    M(0xDD, 3, Is("fstp", StoreToMemory).Writes(kF64).Pops(1)),
    M(0xDD, 4, Is("frstor", RestoreState).Reads(X87_MEMORY_STATE).KeepsOpcode().Quiet()),
    M(0xDD, 6, Is("fnsave", SaveState).Writes(X87_MEMORY_STATE).NoWait().Quiet()),
    M(0xDD, 7, Is("fnstsw", StoreStatusWord).Writes(X87_MEMORY_STATUS_WORD).NoWait().Quiet()),
    R(0xDD, 0xC0, 0xC7, Is("ffree", FreeRegister).Operands(kStI).Quiet()),
    R(0xDD, 0xC8, 0xCF, Is("fxch", Exchange).Operands(kStI)),  // undocumented
    R(0xDD, 0xD0, 0xD7, Is("fst", StoreToRegister).Operands(kStI)),
    R(0xDD, 0xD8, 0xDF, Is("fstp", StoreToRegister).Operands(kStI).Pops(1)),
    R(0xDD, 0xE0, 0xE7, Is("fucom", CompareWithRegister).Operands(kStI).Unordered().Since(k387)),
    R(0xDD, 0xE8, 0xEF, Is("fucomp", CompareWithRegister).Operands(kStI).Unordered().Pops(1).Since(k387)),
    // DE: as DC, popping
    X87_ARITHMETIC_ON_MEMORY(0xDE, "fi", kI16),
    R(0xDE, 0xC0, 0xC7, Is("faddp", ArithmeticWithRegister).Operands(kStISt0).Doing(Add).Pops(1)),
    R(0xDE, 0xC8, 0xCF, Is("fmulp", ArithmeticWithRegister).Operands(kStISt0).Doing(Multiply).Pops(1)),
    R(0xDE, 0xD0, 0xD7, Is("fcomp", CompareWithRegister).Operands(kStI).Pops(1)),  // undocumented
    R(0xDE, 0xD9, 0xD9, Is("fcompp", CompareWithRegister).WithSt1().Pops(2)),
    R(0xDE, 0xE0, 0xE7, Is("fsubrp", ArithmeticWithRegister).Operands(kStISt0).Doing(TopMinusOther).Pops(1)),
    R(0xDE, 0xE8, 0xEF, Is("fsubp", ArithmeticWithRegister).Operands(kStISt0).Doing(OtherMinusTop).Pops(1)),
    R(0xDE, 0xF0, 0xF7, Is("fdivrp", ArithmeticWithRegister).Operands(kStISt0).Doing(TopOverOther).Pops(1)),
    R(0xDE, 0xF8, 0xFF, Is("fdivp", ArithmeticWithRegister).Operands(kStISt0).Doing(OtherOverTop).Pops(1)),
    // DF
    M(0xDF, 0, Is("fild", LoadFromMemory).Reads(kI16)),
    M(0xDF, 1, Is("fisttp", StoreToMemory).Writes(kI16).Truncates().Pops(1).Since(kSse3)),
    M(0xDF, 2, Is("fist", StoreToMemory).Writes(kI16)),
    M(0xDF, 3, Is("fistp", StoreToMemory).Writes(kI16).Pops(1)),
    M(0xDF, 4, Is("fbld", LoadBcd).Reads(kBcd)),
    M(0xDF, 5, Is("fild", LoadFromMemory).Reads(kI64)),
    M(0xDF, 6, Is("fbstp", StoreBcd).Writes(kBcd).Pops(1)),
    M(0xDF, 7, Is("fistp", StoreToMemory).Writes(kI64).Pops(1)),
    R(0xDF, 0xC0, 0xC7, Is("ffreep", FreeRegisterAndPop).Operands(kStI).Pops(1).Quiet().Since(k287)),  // undocumented
    R(0xDF, 0xC8, 0xCF, Is("fxch", Exchange).Operands(kStI)),                 // undocumented
    R(0xDF, 0xD0, 0xD7, Is("fstp", StoreToRegisterAlias<StoreAlias::DFD0>).Operands(kStI).Pops(1)),  // undocumented
    R(0xDF, 0xD8, 0xDF, Is("fstp", StoreToRegisterAlias<StoreAlias::DFD8>).Operands(kStI).Pops(1)),  // undocumented
    R(0xDF, 0xE0, 0xE0, Is("fnstsw", StoreStatusWord).Writes(X87_MEMORY_STATUS_WORD).Operands(X87_OPERANDS_AX).NoWait().Quiet()),
    R(0xDF, 0xE8, 0xEF, Is("fucomip", CompareToEflags).Operands(kSt0StI).Unordered().Pops(1).Flags(X87_WRITES_EFLAGS).Since(kP6)),
    R(0xDF, 0xF0, 0xF7, Is("fcomip", CompareToEflags).Operands(kSt0StI).Pops(1).Flags(X87_WRITES_EFLAGS).Since(kP6)),
};

#undef X87_ARITHMETIC_ON_MEMORY
// clang-format on

constexpr std::array<Instruction, 0x800> Table() {
  std::array<Instruction, 0x800> table{};
  for (unsigned opcode = 0; opcode < 0x800; ++opcode)
    table[opcode].info = {"(bad)",
                          X87_KIND_UNDEFINED,
                          0,
                          static_cast<std::uint8_t>((opcode & 0xFFU) < 0xC0 ? X87_OPERANDS_MEMORY
                                                                            : X87_OPERANDS_NONE),
                          0,
                          X87_MEMORY_NONE,
                          0,
                          0};
  for (const Row& row : kRows) {
    if (!row.memory) {
      for (unsigned opcode = row.first; opcode <= row.last; ++opcode) table[opcode] = row.is;
      continue;
    }
    const unsigned group = row.first >> 8, reg = row.first & 7U;
    for (unsigned mod = 0; mod < 3; ++mod)
      for (unsigned rm = 0; rm < 8; ++rm) table[group << 8 | mod << 6 | reg << 3 | rm] = row.is;
  }
  for (unsigned opcode = 0; opcode < 0x800; ++opcode)
    table[opcode].direct = DirectFor(static_cast<std::uint16_t>(opcode));
  return table;
}

constexpr std::array<Instruction, 0x800> kRowTable = Table();

// Compiled code's common instructions, each with a runner of its own: a
// memory row by its group and reg field (mod and rm 0), a register row of
// eight by its first opcode, and single opcodes (the moves each: their
// direct forms have ST(i) built in). In a runner the entry is a
// constant, so Run's checks fold to the few it needs and its handler is
// inlined with the format, the operation and the pops it decodes; what
// stays general costs one call more.
struct Specialised {
  std::uint16_t opcode;
  bool row;  // the eight opcodes from it, ST(i) in the rm field
};
// clang-format off
constexpr Specialised kListed[] = {
    // Arithmetic and compares on float32, int32 and float64 operands.
    {0x000, false}, {0x008, false}, {0x010, false}, {0x018, false},
    {0x020, false}, {0x028, false}, {0x030, false}, {0x038, false},
    {0x200, false}, {0x208, false}, {0x210, false}, {0x218, false},
    {0x220, false}, {0x228, false}, {0x230, false}, {0x238, false},
    {0x400, false}, {0x408, false}, {0x410, false}, {0x418, false},
    {0x420, false}, {0x428, false}, {0x430, false}, {0x438, false},
    // Loads and stores: fld, fst, fstp m32; fldcw, fnstcw; fild, fist,
    // fistp m32; fld, fstp m80; fld, fst, fstp m64; fnstsw m16; fild,
    // fist, fistp m16; fild, fistp m64.
    {0x100, false}, {0x110, false}, {0x118, false}, {0x128, false}, {0x138, false},
    {0x300, false}, {0x310, false}, {0x318, false}, {0x328, false}, {0x338, false},
    {0x500, false}, {0x510, false}, {0x518, false}, {0x538, false},
    {0x700, false}, {0x710, false}, {0x718, false}, {0x728, false}, {0x738, false},
    // Arithmetic and compares on registers, with and without a pop.
    {0x0C0, true}, {0x0C8, true}, {0x0D0, true}, {0x0D8, true},
    {0x0E0, true}, {0x0E8, true}, {0x0F0, true}, {0x0F8, true},
    {0x4C0, true}, {0x4C8, true}, {0x4E0, true}, {0x4E8, true}, {0x4F0, true}, {0x4F8, true},
    {0x6C0, true}, {0x6C8, true}, {0x6E0, true}, {0x6E8, true}, {0x6F0, true}, {0x6F8, true},
    {0x6D9, false}, {0x2E9, false}, {0x5E0, true}, {0x5E8, true},
    {0x3E8, true}, {0x3F0, true}, {0x7E8, true}, {0x7F0, true},
    // fcmov, the moves, ffree.
    {0x2C0, true}, {0x2C8, true}, {0x2D0, true}, {0x2D8, true},
    {0x3C0, true}, {0x3C8, true}, {0x3D0, true}, {0x3D8, true},
    {0x5C0, true},
    // fchs, fabs, ftst, fxam, fld1, fldz, fsqrt, frndint; fnstsw ax.
    {0x1E0, false}, {0x1E1, false}, {0x1E4, false}, {0x1E5, false},
    {0x1E8, false}, {0x1EE, false}, {0x1FA, false}, {0x1FC, false}, {0x7E0, false},
};
// clang-format on
// fld st(i), fxch, fst and fstp st(i).
constexpr std::uint16_t kMoveRows[] = {0x1C0, 0x1C8, 0x5D0, 0x5D8};

constexpr auto kSpecialised = [] {
  std::array<Specialised, std::size(kListed) + 8 * std::size(kMoveRows)> all{};
  std::size_t n = 0;
  for (const Specialised& listed : kListed) all[n++] = listed;
  for (const std::uint16_t row : kMoveRows)
    for (unsigned i = 0; i < 8; ++i) all[n++] = {static_cast<std::uint16_t>(row + i), false};
  return all;
}();

template <std::uint16_t opcode>
X87_UNIT_HOT int RunSpecialised(x87_state& s, std::uint16_t actual, void* memory,
                                std::uint32_t* eflags, const ProcessorRules& rules,
                                const x87_address* where) {
  // Any mode: the handler reads none (WithRunners).
  return RunEntry(s, kRowTable[opcode], actual, memory, eflags, rules, X87_MODE_PROTECTED_32,
                  where);
}

template <std::size_t... k>
constexpr std::array<Runner, sizeof...(k)> RunnersOf(std::index_sequence<k...>) {
  return {RunSpecialised<kSpecialised[k].opcode>...};
}
constexpr auto kRunners = RunnersOf(std::make_index_sequence<std::size(kSpecialised)>());

// Whether `opcode` is the same entry as `as` but for ST(i): a runner
// decodes nothing but the rm field from the opcode it is given.
constexpr bool SameEntry(const Instruction& is, const Instruction& as) {
  return is.handler == as.handler && is.direct == as.direct &&
         is.info.mnemonic == as.info.mnemonic && is.info.kind == as.info.kind &&
         is.info.flags == as.info.flags && is.info.operands == as.info.operands &&
         is.info.generation == as.info.generation &&
         is.info.memory_format == as.info.memory_format && is.format == as.format &&
         is.arithmetic == as.arithmetic && is.ordering == as.ordering &&
         is.condition == as.condition && is.negated == as.negated && is.truncates == as.truncates &&
         is.withSt1 == as.withSt1 && is.pops == as.pops && is.constant == as.constant;
}

constexpr std::array<Instruction, 0x800> WithRunners(std::array<Instruction, 0x800> table) {
  for (std::size_t k = 0; k < std::size(kSpecialised); ++k) {
    const Specialised& at = kSpecialised[k];
    const bool memory = (at.opcode & 0xFFU) < 0xC0;
    for (unsigned opcode = 0; opcode < 0x800; ++opcode) {
      const bool covered = memory   ? (opcode & 0xFFU) < 0xC0 && (opcode & 0x738U) == at.opcode
                           : at.row ? (opcode & 0x7F8U) == at.opcode
                                    : opcode == at.opcode;
      if (!covered) continue;
      if (!SameEntry(table[opcode], kRowTable[at.opcode]))
        throw "a specialised runner for opcodes of more than one entry";
      const std::uint8_t format = table[opcode].info.memory_format;
      if (format == X87_MEMORY_ENVIRONMENT || format == X87_MEMORY_STATE)
        throw "a specialised runner for an image the mode lays out";
      table[opcode].run = kRunners[k];
    }
  }
  return table;
}

constexpr std::array<Instruction, 0x800> kTable = WithRunners(kRowTable);

}  // namespace

const Instruction& InstructionAt(std::uint16_t opcode11) { return kTable[opcode11 & 0x7FFU]; }

}  // namespace x87::unit
