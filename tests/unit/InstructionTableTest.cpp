// The instruction table (x87_instruction) against the two that must agree
// with it without reading it the way the model's decoder does: the
// processor, from each opcode's machine code, and the model's dispatch,
// each run on an operand that ends at a page no one may touch. Which
// opcodes exist, whether they wait, and how many bytes of memory each
// reads or writes are found by running them, not by decoding.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "unit/HardwareSequence.h"
#include "x87/x87.h"

namespace {

using unit_testing::kSlotBytes;

// A page of operand bytes followed by one mapped without access: an
// operand of n bytes placed n bytes before its end is the most an
// instruction may touch.
class GuardedOperand {
 public:
  GuardedOperand() : size_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
    pages_ = static_cast<std::uint8_t*>(
        mmap(nullptr, 2 * size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (pages_ == MAP_FAILED) throw std::runtime_error("cannot map the guarded pages");
    Allow(PROT_READ | PROT_WRITE);
  }
  ~GuardedOperand() { munmap(pages_, 2 * size_); }
  GuardedOperand(const GuardedOperand&) = delete;
  GuardedOperand& operator=(const GuardedOperand&) = delete;

  // `bytes` zeroed before the guard, the operand's access as `protection`.
  std::uint8_t* Room(std::size_t bytes, int protection) {
    Allow(PROT_READ | PROT_WRITE);
    std::memset(pages_, 0, size_);
    Allow(protection);
    return pages_ + size_ - bytes;
  }

 private:
  void Allow(int protection) {
    if (mprotect(pages_, size_, protection) != 0) throw std::runtime_error("cannot protect");
  }
  std::uint8_t* pages_ = nullptr;
  std::size_t size_;
};

sigjmp_buf segvReturn;
void OnSegv(int) { siglongjmp(segvReturn, 1); }

// What one run of an opcode did: no instruction, a fault before it, a
// touch beyond its room, or it ran.
enum class Outcome { Ran, Illegal, Faulted, BeyondRoom, Unsupported };

Outcome OnModel(const x87_state& before, std::uint16_t opcode, std::uint8_t* memory) {
  struct sigaction action {
  }, previous{};
  action.sa_handler = OnSegv;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, &previous);
  Outcome outcome = Outcome::BeyondRoom;
  if (sigsetjmp(segvReturn, 1) == 0) {
    x87_state s = before;
    std::uint32_t eflags = 0;
    switch (x87_execute(&s, opcode, memory, &eflags)) {
      case X87_OK:
        outcome = Outcome::Ran;
        break;
      case X87_FAULT:
        outcome = Outcome::Faulted;
        break;
      default:
        outcome = Outcome::Unsupported;
        break;
    }
  }
  sigaction(SIGSEGV, &previous, nullptr);
  return outcome;
}

// The opcode on the processor, a memory form addressing [esi + 0].
Outcome OnProcessor(const x87_state& before, std::uint16_t opcode, std::uint8_t* memory) {
  unit_testing::Sequence sequence;
  const unsigned modrm = opcode & 0xFFU;
  sequence.opcodes.push_back(
      modrm >= 0xC0 ? opcode
                    : static_cast<std::uint16_t>((opcode & 0x700U) |
                                                 unit_testing::MemoryModRm((modrm >> 3) & 7U)));
  std::uint8_t image[108], after[108];
  x87_state_to_fsave(&before, image);
  std::uint32_t eflags = 0;
  const unit_testing::HardwareRun run =
      unit_testing::RunOnHardware(sequence, image, memory, after, eflags);
  if (run.illegal) return Outcome::Illegal;
  if (run.faulted) return Outcome::Faulted;
  return run.memoryFault ? Outcome::BeyondRoom : Outcome::Ran;
}

// The memory an opcode touches, by running it in less and less room: the
// least in which it runs, and whether it writes there (it does not run
// where the room is only readable).
struct Touched {
  int bytes = -1;  // -1: it never ran
  bool writes = false;
};

template <class Run>
Touched TouchedBy(Run run, GuardedOperand& operand) {
  Touched t;
  for (std::size_t bytes = 0; bytes <= kSlotBytes; ++bytes)
    if (run(operand.Room(bytes, PROT_READ | PROT_WRITE)) != Outcome::BeyondRoom) {
      t.bytes = static_cast<int>(bytes);
      break;
    }
  if (t.bytes > 0)
    t.writes =
        run(operand.Room(static_cast<std::size_t>(t.bytes), PROT_READ)) == Outcome::BeyondRoom;
  return t;
}

std::string Name(std::uint16_t opcode) {
  char name[16];
  std::snprintf(name, sizeof name, "%02X%02X", 0xD8U | (opcode >> 8), opcode & 0xFFU);
  return std::string(name) + " " + x87_instruction(opcode)->mnemonic;
}

// ST(0) = 1, ST(1) = pi, everything masked; and the same with ZE raised
// and unmasked, pending.
x87_state Calm() {
  x87_state s;
  x87_init(&s);
  x87_execute(&s, 0x1EB, nullptr, nullptr);
  x87_execute(&s, 0x1E8, nullptr, nullptr);
  return s;
}

TEST(InstructionTable, AgreesWithTheProcessorAndTheDispatchOnEveryOpcode) {
  const x87_state calm = Calm();
  x87_state pending = calm;
  pending.control = 0x037B;
  pending.status |= 0x0004;
  GuardedOperand operand;
  for (unsigned code = 0; code < 0x800; ++code) {
    const auto opcode = static_cast<std::uint16_t>(code);
    const x87_instruction_info& info = *x87_instruction(opcode);
    const std::string name = Name(opcode);
    std::uint8_t* room = operand.Room(kSlotBytes, PROT_READ | PROT_WRITE);

    // Whether it exists and waits, as the processor finds from a pending
    // exception.
    const Outcome processor = OnProcessor(pending, opcode, room);
    const int kind = processor == Outcome::Illegal   ? X87_KIND_UNDEFINED
                     : processor == Outcome::Faulted ? X87_KIND_WAITING
                                                     : X87_KIND_NO_WAIT;
    EXPECT_EQ(info.kind, kind) << name << ": the table's kind against the processor's";
    const bool runs = info.kind != X87_KIND_UNDEFINED;
    EXPECT_EQ(OnModel(calm, opcode, room) == Outcome::Ran, runs)
        << name << ": the model's dispatch runs it, or not, as the table says";
    if (info.kind == X87_KIND_UNDEFINED) continue;

    const Touched byProcessor =
        TouchedBy([&](std::uint8_t* at) { return OnProcessor(calm, opcode, at); }, operand);
    const int access = byProcessor.bytes == 0 ? 0 : byProcessor.writes ? X87_WRITES : X87_READS;
    EXPECT_EQ(info.memory_bytes, byProcessor.bytes)
        << name << ": bytes, the table's and the processor's";
    EXPECT_EQ(info.memory_access, access)
        << name << ": reads or writes, the table's and the processor's";
    if (!runs) continue;
    // The model's dispatch on every encoding of it, every mod and rm: it
    // writes what the table says, and reads within it (fldenv need not
    // read the data pointer it ignores).
    const Touched byModel =
        TouchedBy([&](std::uint8_t* at) { return OnModel(calm, opcode, at); }, operand);
    EXPECT_EQ(byModel.writes, info.memory_access == X87_WRITES)
        << name << ": writes, the table's and the model's";
    if (info.memory_access == X87_WRITES)
      EXPECT_EQ(info.memory_bytes, byModel.bytes) << name << ": bytes, the table's and the model's";
    else
      EXPECT_TRUE(byModel.bytes <= info.memory_bytes &&
                  (byModel.bytes > 0) == (info.memory_bytes > 0))
          << name << ": the model reads " << byModel.bytes << " bytes of the table's "
          << info.memory_bytes;
  }
}

}  // namespace
