#pragma once

// The handlers the instruction table points to, one an instruction (or a
// family whose members differ only in what the table decodes for them:
// the arithmetic, the format, the pops), each named for what it does.
#include <cstdint>

#include "unit/InstructionTable.h"
#include "unit/Unit.h"

namespace x87::unit {

// x87_execute_at as a processor with `rules` would run it.
int Execute(x87_state& s, std::uint16_t opcode, void* memory, std::uint32_t* eflags,
            const ProcessorRules& rules, int mode = X87_MODE_PROTECTED_32,
            const x87_address* where = nullptr);
// The same from the opcode's entry in the table, decoded already: x87_run.
int Run(x87_state& s, const Instruction& is, std::uint16_t opcode, void* memory,
        std::uint32_t* eflags, const ProcessorRules& rules, int mode, const x87_address* where);
// Run's checks and the entry's handler: inlined into a runner that knows
// the entry (InstructionTable.cpp), they fold to the few checks and the
// one handler that instruction needs.
int RunEntry(x87_state& s, const Instruction& is, std::uint16_t opcode, void* memory,
             std::uint32_t* eflags, const ProcessorRules& rules, int mode,
             const x87_address* where);

// A memory operand only read (an image the caller hands in).
class ReadOnlyMemory {
 public:
  explicit ReadOnlyMemory(const void* at) : at_(static_cast<const std::uint8_t*>(at)) {}
  std::uint64_t Read(int bytes, int offset = 0) const;
  Extended80 ReadExtended(int offset = 0) const;
  const std::uint8_t* Bytes() const { return at_; }

 private:
  const std::uint8_t* at_;
};

// The memory operand of an instruction, little-endian as the x87 stores it.
// A handle, as a pointer is: a const one still writes where it points.
class Memory {
 public:
  explicit Memory(void* at) : at_(static_cast<std::uint8_t*>(at)) {}
  std::uint64_t Read(int bytes, int offset = 0) const { return Reading().Read(bytes, offset); }
  Extended80 ReadExtended(int offset = 0) const { return Reading().ReadExtended(offset); }
  void Write(std::uint64_t value, int bytes, int offset = 0) const;
  void WriteExtended(Extended80 x, int offset = 0) const;
  std::uint8_t* Bytes() const { return at_; }
  ReadOnlyMemory Reading() const { return ReadOnlyMemory(at_); }

 private:
  std::uint8_t* at_;
};

// One instruction as its handler gets it: the table's entry, the register
// its rm field names, its memory operand and EFLAGS (where it uses them),
// the mode (X87_MODE_*) the environment instructions' images are laid out
// by.
struct Operation {
  const Instruction& is;
  int i;
  Memory memory;
  std::uint32_t* eflags;
  int mode;
};

int SizeOf(Format format);
// A memory operand of an arithmetic or compare instruction as an extended
// value, with the flags its conversion raises (a float's denormal). A
// signalling NaN stays signalling, for the operation to raise invalid and
// choose between NaNs as it does between registers.
ExtendedResult ReadOperand(Format format, const Memory& m);
// An operation's flags with those of its memory operand's conversion,
// whose denormal flag goes where a NaN, an invalid operation or a zero
// divide decides.
X87Flags WithSourceFlags(X87Flags raised, X87Flags source, Extended80 a, Extended80 b);

// Arithmetic: ST(0) with ST(i) or memory, as the table's `arithmetic`.
void ArithmeticWithRegister(Unit& u, const Operation& o);
void ArithmeticWithMemory(Unit& u, const Operation& o);
// The instructions on ST(0) (and ST(1)) alone.
void ChangeSign(Unit& u, const Operation& o);
void Absolute(Unit& u, const Operation& o);
void Extract(Unit& u, const Operation& o);
void PartialRemainder(Unit& u, const Operation& o);
void PartialRemainderNearest(Unit& u, const Operation& o);
void DecrementTop(Unit& u, const Operation& o);
void IncrementTop(Unit& u, const Operation& o);
void SquareRoot(Unit& u, const Operation& o);
void RoundToIntegral(Unit& u, const Operation& o);
void Scale(Unit& u, const Operation& o);

// The transcendentals.
void Sine(Unit& u, const Operation& o);
void Cosine(Unit& u, const Operation& o);
void SineCosine(Unit& u, const Operation& o);
void Tangent(Unit& u, const Operation& o);
void Arctangent(Unit& u, const Operation& o);
void TwoToXMinusOne(Unit& u, const Operation& o);
void YLog2X(Unit& u, const Operation& o);
void YLog2XPlus1(Unit& u, const Operation& o);

// Compares, into the condition codes or into EFLAGS.
void CompareWithRegister(Unit& u, const Operation& o);
void CompareWithMemory(Unit& u, const Operation& o);
void CompareToEflags(Unit& u, const Operation& o);
void Test(Unit& u, const Operation& o);
void Examine(Unit& u, const Operation& o);

// Loads, stores and moves.
void LoadFromMemory(Unit& u, const Operation& o);
void LoadExtended(Unit& u, const Operation& o);
void LoadRegister(Unit& u, const Operation& o);
void LoadConstant(Unit& u, const Operation& o);
void StoreToMemory(Unit& u, const Operation& o);
void StoreExtended(Unit& u, const Operation& o);
void StoreToRegister(Unit& u, const Operation& o);
// fstp's undocumented aliases (D9 D8+i, DF D0+i, DF D8+i): with ST(0)
// empty, as the rules say of each.
template <StoreAlias alias>
void StoreToRegisterAlias(Unit& u, const Operation& o);
void Exchange(Unit& u, const Operation& o);
void ConditionalMove(Unit& u, const Operation& o);
void FreeRegister(Unit& u, const Operation& o);
void FreeRegisterAndPop(Unit& u, const Operation& o);
void LoadBcd(Unit& u, const Operation& o);
void StoreBcd(Unit& u, const Operation& o);

// The control instructions and the environment.
void NoOperation(Unit& u, const Operation& o);
void Initialise(Unit& u, const Operation& o);
void ClearExceptions(Unit& u, const Operation& o);
void LoadControlWord(Unit& u, const Operation& o);
void StoreControlWord(Unit& u, const Operation& o);
void StoreStatusWord(Unit& u, const Operation& o);
void LoadEnvironment(Unit& u, const Operation& o);
void StoreEnvironment(Unit& u, const Operation& o);
void RestoreState(Unit& u, const Operation& o);
void SaveState(Unit& u, const Operation& o);

void Initialise(x87_state& s);
void LoadControl(x87_state& s, std::uint16_t word);

}  // namespace x87::unit
