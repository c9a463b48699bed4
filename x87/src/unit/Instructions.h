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
class Memory {
 public:
  explicit Memory(void* at) : at_(static_cast<std::uint8_t*>(at)) {}
  std::uint64_t Read(int bytes, int offset = 0) const { return Reading().Read(bytes, offset); }
  Extended80 ReadExtended(int offset = 0) const { return Reading().ReadExtended(offset); }
  void Write(std::uint64_t value, int bytes, int offset = 0);
  void WriteExtended(Extended80 x, int offset = 0);
  std::uint8_t* Bytes() { return at_; }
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
void ArithmeticWithRegister(Unit& u, Operation o);
void ArithmeticWithMemory(Unit& u, Operation o);
// The instructions on ST(0) (and ST(1)) alone.
void ChangeSign(Unit& u, Operation o);
void Absolute(Unit& u, Operation o);
void Extract(Unit& u, Operation o);
void PartialRemainder(Unit& u, Operation o);
void PartialRemainderNearest(Unit& u, Operation o);
void DecrementTop(Unit& u, Operation o);
void IncrementTop(Unit& u, Operation o);
void SquareRoot(Unit& u, Operation o);
void RoundToIntegral(Unit& u, Operation o);
void Scale(Unit& u, Operation o);

// The transcendentals.
void Sine(Unit& u, Operation o);
void Cosine(Unit& u, Operation o);
void SineCosine(Unit& u, Operation o);
void Tangent(Unit& u, Operation o);
void Arctangent(Unit& u, Operation o);
void TwoToXMinusOne(Unit& u, Operation o);
void YLog2X(Unit& u, Operation o);
void YLog2XPlus1(Unit& u, Operation o);

// Compares, into the condition codes or into EFLAGS.
void CompareWithRegister(Unit& u, Operation o);
void CompareWithMemory(Unit& u, Operation o);
void CompareToEflags(Unit& u, Operation o);
void Test(Unit& u, Operation o);
void Examine(Unit& u, Operation o);

// Loads, stores and moves.
void LoadFromMemory(Unit& u, Operation o);
void LoadExtended(Unit& u, Operation o);
void LoadRegister(Unit& u, Operation o);
void LoadConstant(Unit& u, Operation o);
void StoreToMemory(Unit& u, Operation o);
void StoreExtended(Unit& u, Operation o);
void StoreToRegister(Unit& u, Operation o);
// fstp's undocumented aliases (D9 D8+i, DF D0+i, DF D8+i): with ST(0)
// empty, as the rules say of each.
template <StoreAlias alias>
void StoreToRegisterAlias(Unit& u, Operation o);
void Exchange(Unit& u, Operation o);
void ConditionalMove(Unit& u, Operation o);
void FreeRegister(Unit& u, Operation o);
void FreeRegisterAndPop(Unit& u, Operation o);
void LoadBcd(Unit& u, Operation o);
void StoreBcd(Unit& u, Operation o);

// The control instructions and the environment.
void NoOperation(Unit& u, Operation o);
void Initialise(Unit& u, Operation o);
void ClearExceptions(Unit& u, Operation o);
void LoadControlWord(Unit& u, Operation o);
void StoreControlWord(Unit& u, Operation o);
void StoreStatusWord(Unit& u, Operation o);
void LoadEnvironment(Unit& u, Operation o);
void StoreEnvironment(Unit& u, Operation o);
void RestoreState(Unit& u, Operation o);
void SaveState(Unit& u, Operation o);

void Initialise(x87_state& s);
void LoadControl(x87_state& s, std::uint16_t word);

}  // namespace x87::unit
