#pragma once

#include <string>
#include <string_view>

namespace conformance {

// Runs calls into the engine under test so that a signal one raises
// (SIGILL where an emulator lacks an instruction, SIGFPE, SIGSEGV, SIGBUS)
// ends that call instead of the process: the runner fails the one case and
// goes on. While a guard lives its handlers are installed, on a stack of
// their own on the thread that made it (a subject that overflows its stack
// still gets a report); a signal outside a guarded call goes where it went
// before the guard. Guards nest. On Windows, which has no such signals, a
// call simply runs.
class SubjectGuard {
 public:
  SubjectGuard();
  ~SubjectGuard();
  SubjectGuard(const SubjectGuard&) = delete;
  SubjectGuard& operator=(const SubjectGuard&) = delete;

  // Calls `call`: 0 when it returned, else the signal that ended it. After
  // a signal the x87 is as the call found it, which between an engine's
  // operations is empty with no flags raised: emptied, its control word
  // loaded again. Whatever the call was in the middle of is lost, so it
  // must hold nothing that needs destroying.
  template <class Call>
  int Run(Call& call) {
    return Guarded([](void* c) { (*static_cast<Call*>(c))(); }, &call);
  }

 private:
  static int Guarded(void (*invoke)(void*), void* call);
};

// "SIGILL", "SIGFPE", "SIGSEGV", "SIGBUS", else "signal N".
std::string SignalName(int signal);
// Whether `name` is one of the four a guard catches, as SignalName spells
// them: what a known failure may give as the result of a case that died.
bool IsGuardedSignalName(std::string_view name);

}  // namespace conformance
