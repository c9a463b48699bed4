#include "conformance/SubjectGuard.h"

#include <csignal>
#include <cstdint>
#include <iterator>

#if !defined(_WIN32)
#include <setjmp.h>
#endif

namespace conformance {

std::string SignalName(int signal) {
  switch (signal) {
    case SIGILL:
      return "SIGILL";
    case SIGFPE:
      return "SIGFPE";
    case SIGSEGV:
      return "SIGSEGV";
#if defined(SIGBUS)
    case SIGBUS:
      return "SIGBUS";
#endif
    default:
      return "signal " + std::to_string(signal);
  }
}

bool IsGuardedSignalName(std::string_view name) {
  return name == "SIGILL" || name == "SIGFPE" || name == "SIGSEGV" || name == "SIGBUS";
}

#if defined(_WIN32)

SubjectGuard::SubjectGuard() = default;
SubjectGuard::~SubjectGuard() = default;

int SubjectGuard::Guarded(void (*invoke)(void*), void* call) {
  invoke(call);
  return 0;
}

#else

namespace {

constexpr int kSignals[] = {SIGILL, SIGFPE, SIGSEGV, SIGBUS};
struct sigaction previous[std::size(kSignals)];
stack_t previousStack;
bool ownStack = false;
int guards = 0;
// Static, as SIGSTKSZ is no constant in newer C libraries; room for a
// handler that the guard passes a signal on to, too.
alignas(16) char handlerStack[256 * 1024];

// The call running under a guard on this thread, where a signal returns to.
thread_local sigjmp_buf* armed = nullptr;

void OnSignal(int signal, siginfo_t* info, void*) {
  if (armed != nullptr) siglongjmp(*armed, signal);
  // Not the subject's: it goes where it went before the guard. A fault
  // happens again as the handler returns; a signal sent is sent again.
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    if (kSignals[i] == signal) sigaction(signal, &previous[i], nullptr);
  if (info->si_code <= 0) raise(signal);
}

#if defined(__i386__) || defined(__x86_64__)
std::uint16_t X87ControlWord() {
  std::uint16_t word = 0;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}
// The call may have left values on the stack, flags raised and its own
// word loaded: an empty unit with the caller's word, as before the call.
void ResetX87(std::uint16_t word) { asm volatile("fninit\n\tfldcw %0" : : "m"(word)); }
#else
std::uint16_t X87ControlWord() { return 0; }
void ResetX87(std::uint16_t) {}
#endif

}  // namespace

SubjectGuard::SubjectGuard() {
  if (guards++ != 0) return;
  // A stack of our own, unless the process has one (a sanitizer's, say).
  stack_t stack{};
  sigaltstack(nullptr, &previousStack);
  if ((previousStack.ss_flags & SS_DISABLE) != 0) {
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof handlerStack;
    ownStack = sigaltstack(&stack, nullptr) == 0;
  }
  // SA_NODEFER: the signal is not blocked in the handler, so that the
  // jump out of it (which saves no mask: that would cost a system call on
  // every case) leaves the mask as it was.
  struct sigaction action {};
  action.sa_sigaction = OnSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    sigaction(kSignals[i], &action, &previous[i]);
}

SubjectGuard::~SubjectGuard() {
  if (--guards != 0) return;
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    sigaction(kSignals[i], &previous[i], nullptr);
  if (ownStack) {
    stack_t none{};
    none.ss_flags = SS_DISABLE;
    sigaltstack(&none, nullptr);
    ownStack = false;
  }
}

int SubjectGuard::Guarded(void (*invoke)(void*), void* call) {
  const std::uint16_t word = X87ControlWord();
  sigjmp_buf* const outer = armed;
  sigjmp_buf here;
  if (const int signal = sigsetjmp(here, 0); signal != 0) {
    armed = outer;
    ResetX87(word);
    return signal;
  }
  armed = &here;
  invoke(call);
  armed = outer;
  return 0;
}

#endif

}  // namespace conformance
