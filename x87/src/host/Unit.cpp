// x87_hw_execute: the whole unit on the host's own, one instruction at a
// time, from a state loaded by frstor to the state fnsave takes, the
// caller's own state saved around it. Each opcode is its bytes, a memory
// form addressing [esi] or [rsi]; EFLAGS is loaded before it and stored
// after it (below the red zone on x86-64, which the pushes would overwrite).
#include <array>
#include <cstdint>
#include <utility>

#include "unit/Entry.h"
#include "unit/InstructionTable.h"
#include "unit/Instructions.h"
#include "x87/x87_host_unit.h"

#if !defined(__x86_64__) && !defined(__i386__)
#error "the host's x87 unit needs an x86 processor"
#endif

namespace x87 {
namespace {

#if defined(__x86_64__)
#define X87_STACK_DOWN "lea -128(%%rsp), %%rsp\n\t"
#define X87_STACK_UP "lea 128(%%rsp), %%rsp\n\t"
#else
#define X87_STACK_DOWN
#define X87_STACK_UP
#endif

using UnitStep = void (*)(std::uint8_t* image, void* memory, std::uintptr_t& flags,
                          std::uint16_t& ax);

template <std::size_t op>
void UnitStepOf(std::uint8_t* image, void* memory, std::uintptr_t& flags, std::uint16_t& ax) {
  constexpr unsigned modrm = op & 0xFFU;
  constexpr unsigned encoded = modrm >= 0xC0 ? modrm : (modrm & 0x38U) | 0x06U;
  std::uint8_t saved[108];
  asm volatile(X87_STACK_DOWN
               "fnsave (%[saved])\n\t"
               "push %[flags]\n\tpopf\n\t"
               "frstor (%[image])\n\t"
               ".byte %c[first], %c[modrm]\n\t"
               "fnsave (%[image])\n\t"
               "pushf\n\tpop %[flags]\n\t"
               "frstor (%[saved])\n\t" X87_STACK_UP
               : [flags] "+r"(flags), "=&a"(ax)
               : [image] "r"(image), [saved] "r"(saved),
                 "S"(memory), [first] "i"(0xD8U | (op >> 8)), [modrm] "i"(encoded)
               : "memory", "cc");
}

template <std::size_t... ops>
constexpr std::array<UnitStep, sizeof...(ops)> UnitSteps(std::index_sequence<ops...>) {
  return {&UnitStepOf<ops>...};
}
constexpr auto kUnitSteps = UnitSteps(std::make_index_sequence<2048>());

// EFLAGS' CF, PF, AF, ZF, SF and OF; and AC, alignment checking, which
// Linux enables: with it set, an unaligned access (which the compiler may
// make of the byte-wise images here) would raise SIGBUS.
constexpr std::uint32_t kArithmeticFlags = 0x8D5;
constexpr std::uintptr_t kAlignmentCheck = 0x40000;

std::uintptr_t Eflags() {
  std::uintptr_t flags = 0;
  asm volatile(X87_STACK_DOWN "pushf\n\tpop %0\n\t" X87_STACK_UP : "=r"(flags) : : "memory");
  return flags;
}
void SetEflags(std::uintptr_t flags) {
  asm volatile(X87_STACK_DOWN "push %0\n\tpopf\n\t" X87_STACK_UP : : "r"(flags) : "memory", "cc");
}

// The caller's EFLAGS with AC clear while the unit runs; AC back when it
// goes (the rest of EFLAGS, but the arithmetic flags, the unit keeps).
class AlignmentCheckOff {
 public:
  AlignmentCheckOff() : caller_(Eflags()) {
    if ((caller_ & kAlignmentCheck) != 0) [[unlikely]]
      SetEflags(caller_ & ~kAlignmentCheck);
  }
  ~AlignmentCheckOff() {
    if ((caller_ & kAlignmentCheck) != 0) [[unlikely]]
      SetEflags(caller_);
  }
  AlignmentCheckOff(const AlignmentCheckOff&) = delete;
  AlignmentCheckOff& operator=(const AlignmentCheckOff&) = delete;

  // EFLAGS for the instruction: the caller's, AC clear, with `arithmetic`.
  std::uintptr_t For(std::uint32_t arithmetic) const {
    return (caller_ & ~(kAlignmentCheck | kArithmeticFlags)) | (arithmetic & kArithmeticFlags);
  }

 private:
  std::uintptr_t caller_;
};

// FOP as a stored environment or state holds it, at byte 18 of either.
std::uint64_t StoredOpcode(void* image) {
  return unit::Memory(static_cast<std::uint8_t*>(image) + 18).Read(2) & 0x7FFU;
}

// Whether the hardware kept FOP through a control instruction, which never
// writes its own: FOP as loaded (fldenv, frstor), cleared (fninit, fnsave),
// else as it was, in the unit and in a stored environment. A context switch
// between frstor and fnsave can lose it (the kernel's save keeps FOP only
// with an exception pending), and such a run is the host's, not the unit's.
bool KeptOpcode(unit::Opcode op, std::uint64_t before, std::uint8_t* image, void* memory) {
  const bool stores = !op.OnRegister() && op.Reg() == 6;  // fnstenv, fnsave
  if (stores && StoredOpcode(memory) != before) return false;
  std::uint64_t after = before;
  if (!op.OnRegister() && op.Reg() == 4) after = StoredOpcode(memory);
  if ((stores && op.group == 5) || (op.group == 3 && op.modrm == 0xE3)) after = 0;
  return StoredOpcode(image) == after;
}

}  // namespace

// Refused as the model refuses, before anything runs: an exception pending
// is found from the flags and masks, as frstor would find it, so that a
// waiting instruction never takes #MF here, whatever ES the state says.
extern "C" int x87_hw_execute(x87_state* s, uint16_t opcode, void* memory, uint32_t* eflags) {
  const int refusal = unit::Refusal(*s, opcode, memory, eflags);
  if (refusal != X87_OK) return refusal;
  const AlignmentCheckOff alignment;
  const unit::Opcode op = unit::Opcode::Of(opcode);
  const bool writesOpcode = unit::InstructionAt(opcode).WritesOpcode();
  std::uint8_t image[108];
  x87_state_to_fsave(s, image);
  const std::uintptr_t flagsBefore = alignment.For(eflags != nullptr ? *eflags : 0U);
  std::uintptr_t flags = flagsBefore;
  std::uint16_t ax = 0;
  // A control instruction only reads its operand or only writes it, so it
  // can run again from the state it was given: three times at most, the
  // last run's FOP standing whatever it is.
  for (int run = 1;; ++run) {
    kUnitSteps[opcode](image, memory, flags, ax);
    if (writesOpcode || run == 3 || KeptOpcode(op, s->last_opcode & 0x7FFU, image, memory)) break;
    x87_state_to_fsave(s, image);
    flags = flagsBefore;
  }
  if (eflags != nullptr)
    *eflags =
        (*eflags & ~kArithmeticFlags) | (static_cast<std::uint32_t>(flags) & kArithmeticFlags);
  auto* bytes = static_cast<std::uint8_t*>(memory);
  if (opcode == 0x7E0) {  // fnstsw ax: ax where the model writes it
    bytes[0] = static_cast<std::uint8_t>(ax);
    bytes[1] = static_cast<std::uint8_t>(ax >> 8);
  }
  // The pointers the host's instructions record are this process's
  // addresses: the state's as x87_execute leaves them, in a stored
  // environment too, but where fldenv and frstor load them and fninit and
  // fnsave clear them.
  const bool moves = !op.OnRegister() && (op.group == 1 || op.group == 5);
  const bool loads = moves && op.Reg() == 4;   // fldenv, frstor
  const bool stores = moves && op.Reg() == 6;  // fnstenv, fnsave
  const bool resets = (stores && op.group == 5) || (op.group == 3 && op.modrm == 0xE3);
  if (stores) {
    std::uint8_t model[28];
    x87_state_to_fstenv(s, X87_MODE_PROTECTED_32, model);
    for (int i = 12; i < 26; ++i)
      if (i < 18 || i >= 20) bytes[i] = model[i];
  }
  const x87_state before = *s;
  x87_state_from_fsave(s, image);
  if (!loads && !resets) {
    s->instruction_pointer = before.instruction_pointer;
    s->instruction_selector = before.instruction_selector;
    s->data_pointer = before.data_pointer;
    s->data_selector = before.data_selector;
  }
  // FOP as the caller's instruction, whose addressing was its own.
  if (writesOpcode) s->last_opcode = opcode;
  return X87_OK;
}

}  // namespace x87
