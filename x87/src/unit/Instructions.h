#pragma once

#include <cstdint>

#include "unit/Unit.h"

namespace x87::unit {

// The memory operand of an instruction, little-endian as the x87 stores it.
class Memory {
 public:
  explicit Memory(void* at) : at_(static_cast<std::uint8_t*>(at)) {}
  std::uint64_t Read(int bytes) const;
  void Write(std::uint64_t value, int bytes) const;
  Extended80 ReadExtended(int offset = 0) const;
  void WriteExtended(Extended80 x, int offset = 0) const;
  std::uint8_t* Bytes() const { return at_; }

 private:
  std::uint8_t* at_;
};

// The formats of memory operands.
enum class Format { Float32, Float64, Int16, Int32, Int64 };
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

// Arithmetic: `reg` is the ModR/M reg field (0 add, 1 mul, 4 sub, 5 subr,
// 6 div, 7 divr: ST(0) op the other operand, or the other op ST(0) for
// the reversed ones), the result in ST(dest).
void ArithmeticWithRegister(Unit& u, unsigned reg, int dest, int other, bool pop);
void ArithmeticWithMemory(Unit& u, unsigned reg, Format format, const Memory& m);
// D9 E0-FF but the constants: the instructions on ST(0) (and ST(1)) alone.
void StackTopInstruction(Unit& u, unsigned modrm);

// Compares; `pops` is how many registers a form pops.
enum class Ordering { Ordered, Unordered };
void CompareWithRegister(Unit& u, int other, Ordering ordering, int pops);
void CompareWithMemory(Unit& u, Format format, const Memory& m, int pops);
void CompareToEflags(Unit& u, int other, Ordering ordering, bool pop, std::uint32_t& eflags);
void Test(Unit& u);
void Examine(Unit& u);

// Loads, stores and moves.
void LoadFromMemory(Unit& u, Format format, const Memory& m);
void LoadExtended(Unit& u, const Memory& m);
void LoadRegister(Unit& u, int i);
void LoadConstant(Unit& u, unsigned modrm);
void StoreToMemory(Unit& u, Format format, bool truncate, bool pop, const Memory& m);
void StoreExtended(Unit& u, const Memory& m);
void StoreToRegister(Unit& u, int i, bool pop);
// D9 D8+i, fstp's undocumented alias.
void StoreToRegisterAlias(Unit& u, int i);
void Exchange(Unit& u, int i);
void ConditionalMove(Unit& u, int i, bool condition);
void LoadBcd(Unit& u, const Memory& m);
void StoreBcd(Unit& u, const Memory& m);

// The control instructions and the environment.
void Initialise(x87_state& s);
void ClearExceptions(x87_state& s);
void LoadControl(x87_state& s, std::uint16_t word);
void StoreEnvironment(const x87_state& s, std::uint8_t* image);
void LoadEnvironment(x87_state& s, const std::uint8_t* image);

}  // namespace x87::unit
