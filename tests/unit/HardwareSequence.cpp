#include "unit/HardwareSequence.h"

#include <sys/mman.h>
#include <ucontext.h>

#include <csetjmp>
#include <csignal>
#include <cstring>
#include <stdexcept>

namespace unit_testing {
namespace {

// One page of code for the sequence, written anew for each.
class CodePage {
 public:
  CodePage() {
    page_ = static_cast<std::uint8_t*>(mmap(nullptr, kSize, PROT_READ | PROT_WRITE | PROT_EXEC,
                                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (page_ == MAP_FAILED) throw std::runtime_error("cannot map a page for machine code");
  }
  ~CodePage() { munmap(page_, kSize); }
  CodePage(const CodePage&) = delete;
  CodePage& operator=(const CodePage&) = delete;

  void Clear() { size_ = 0; }
  void Put(std::initializer_list<std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) page_[size_++] = b;
  }
  void Put32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) page_[size_++] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  std::size_t Size() const { return size_; }
  std::uint8_t* Start() const { return page_; }

 private:
  static constexpr std::size_t kSize = 4096;
  std::uint8_t* page_ = nullptr;
  std::size_t size_ = 0;
};

sigjmp_buf faultReturn;
volatile std::uintptr_t faultAddress = 0;
volatile sig_atomic_t faultSignal = 0;

void OnFault(int signal, siginfo_t*, void* context) {
  faultSignal = signal;
  const auto* uc = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
  faultAddress = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#else
  faultAddress = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#endif
  siglongjmp(faultReturn, 1);
}

// EFLAGS in eight bytes, which pushf and popf move on x86-64.
using Code = void (*)(const std::uint8_t* before, std::uint8_t* memory, std::uint64_t* eflags,
                      std::uint8_t* after);

CodePage& Page() {
  static CodePage page;
  return page;
}

// The sequence's machine code on the page; where each instruction starts,
// then where the fwait or fnsave after them does.
std::vector<std::size_t> Lay(const Sequence& sequence) {
  CodePage& code = Page();
  code.Clear();
  // The arguments in edi, esi, edx, ecx: in registers already on x86-64,
  // from the stack on i386 (esi and edi saved, as its calling convention
  // asks).
#if !defined(__x86_64__)
  code.Put({0x56, 0x57});              // push esi; push edi
  code.Put({0x8B, 0x7C, 0x24, 0x0C});  // mov edi, [esp+12]
  code.Put({0x8B, 0x74, 0x24, 0x10});  // mov esi, [esp+16]
  code.Put({0x8B, 0x54, 0x24, 0x14});  // mov edx, [esp+20]
  code.Put({0x8B, 0x4C, 0x24, 0x18});  // mov ecx, [esp+24]
#endif
  code.Put({0xFF, 0x32, 0x9D});  // push [edx]; popf
  code.Put({0xDD, 0x27});        // frstor [edi]
  std::vector<std::size_t> starts;
  for (std::size_t k = 0; k < sequence.opcodes.size(); ++k) {
    const std::uint16_t op = sequence.opcodes[k];
    const auto modrm = static_cast<std::uint8_t>(op & 0xFF);
    starts.push_back(code.Size());
    code.Put({static_cast<std::uint8_t>(0xD8 | (op >> 8)), modrm});
    if (modrm < 0xC0) code.Put32(static_cast<std::uint32_t>(k * kSlotBytes));
    if (op == 0x7E0) {  // fnstsw ax: ax to the slot
      code.Put({0x66, 0x89, 0x86});
      code.Put32(static_cast<std::uint32_t>(k * kSlotBytes));
    }
  }
  starts.push_back(code.Size());
  if (sequence.waitAfter) code.Put({0x9B});  // fwait
  code.Put({0xDD, 0x31});                    // fnsave [ecx]
  code.Put({0x9C, 0x8F, 0x02});              // pushf; pop [edx]
#if !defined(__x86_64__)
  code.Put({0x5F, 0x5E});  // pop edi; pop esi
#endif
  code.Put({0xC3});
  return starts;
}

}  // namespace

std::vector<std::uintptr_t> InstructionAddresses(const Sequence& sequence) {
  std::vector<std::size_t> starts = Lay(sequence);
  starts.pop_back();
  std::vector<std::uintptr_t> addresses;
  for (const std::size_t start : starts)
    addresses.push_back(reinterpret_cast<std::uintptr_t>(Page().Start()) + start);
  return addresses;
}

HardwareRun RunOnHardware(const Sequence& sequence, const std::uint8_t* before,
                          std::uint8_t* memory, std::uint8_t* after, std::uint32_t& eflags) {
  CodePage& code = Page();
  const std::vector<std::size_t> starts = Lay(sequence);

  struct sigaction action {
  }, previous{}, previousIllegal{}, previousSegv{};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, &previous);
  sigaction(SIGILL, &action, &previousIllegal);
  sigaction(SIGSEGV, &action, &previousSegv);
  HardwareRun run;
  // Interrupts stay enabled, as popf cannot change that bit here.
  std::uint64_t flags = 0x202U | (eflags & kArithmeticFlags);
  if (sigsetjmp(faultReturn, 1) == 0) {
    reinterpret_cast<Code>(code.Start())(before, memory, &flags, after);
    eflags = static_cast<std::uint32_t>(flags) & kArithmeticFlags;
  } else {
    run.illegal = faultSignal == SIGILL;
    run.memoryFault = faultSignal == SIGSEGV;
    run.faulted = !run.illegal && !run.memoryFault;
    const std::size_t offset = faultAddress - reinterpret_cast<std::uintptr_t>(code.Start());
    run.faultAt = starts.size();
    for (std::size_t k = 0; k < starts.size(); ++k)
      if (starts[k] == offset) run.faultAt = k;
    asm volatile("fninit");
  }
  sigaction(SIGFPE, &previous, nullptr);
  sigaction(SIGILL, &previousIllegal, nullptr);
  sigaction(SIGSEGV, &previousSegv, nullptr);
  return run;
}

}  // namespace unit_testing
