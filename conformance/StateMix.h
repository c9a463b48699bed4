#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "conformance/OperandMix.h"
#include "conformance/StateCase.h"

namespace conformance {

// What an instruction's memory operand holds before it runs.
enum class UnitOperand {
  None,
  Float32,
  Float64,
  Int16,
  Int32,
  Int64,
  Extended,
  Bcd,
  Control,
  Environment,
  State,
  Output,  // written, not read
};

// An instruction of the unit, a memory form addressing [esi] (ModR/M mod
// 00, r/m 110), with what its operand holds.
struct UnitForm {
  std::uint16_t opcode;
  UnitOperand operand;
};
// Every non-transcendental x87 instruction: each register form and each
// memory form once. The transcendentals stay out: the unit tables compare
// bit for bit, and the model is faithful to them within one ulp only.
const std::vector<UnitForm>& UnitForms();
// The eight transcendental instructions, for the comparisons that allow
// their results a last place of difference.
const std::vector<UnitForm>& TranscendentalUnitForms();

// Seeded whole states for random unit cases: registers of every class,
// random TOP and tags, every PC x RC, all 64 mask combinations, flags
// already raised (now and then one pending), and memory operands of every
// format near their edges.
class StateMix {
 public:
  explicit StateMix(std::uint64_t seed) : state_(seed), mix_(seed ^ 0xA5A5A5A5ULL) {}

  std::uint64_t Bits() {
    std::uint64_t z = state_ += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  unsigned Below(unsigned n) { return static_cast<unsigned>(Bits() % n); }

  // A whole state as fnsave writes it, its status word consistent.
  void State(std::uint8_t image[108]);
  // `size` bytes at `slot`: random, the operand's own bytes first.
  void Fill(UnitOperand operand, std::uint8_t* slot, std::size_t size);
  // A random instruction from a random state, its expectation left empty.
  StateCase NextCase();

 private:
  std::uint16_t Control();
  std::uint64_t Float(int exponentBits, int fractionBits);
  std::uint64_t Integer(int bits);

  std::uint64_t state_;
  OperandMix mix_;
};

// The systematic level of unit cases: every instruction from edge states
// (each class of value in ST(0) beside an ordinary ST(1), an empty and a
// full stack, every exception masked and none, each rounding) with edge
// memory operands; handed one by one to `use`.
void SystematicStateCases(const std::function<void(const StateCase&)>& use);

}  // namespace conformance
