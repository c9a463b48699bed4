// fpu-probe PROGRAM [ARG...]: runs PROGRAM as its child and, each time it
// gets SIGUSR1, stops the child's main thread for a moment and prints that
// thread's x87 control word ("control word 1372"). Exits as the child does.
// Being the child's parent, it may trace it wherever tracing is restricted.
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t asked = 0;
void Ask(int) { asked = 1; }

bool PrintControlWord(pid_t child) {
  if (ptrace(PTRACE_SEIZE, child, nullptr, nullptr) != 0 ||
      ptrace(PTRACE_INTERRUPT, child, nullptr, nullptr) != 0)
    return false;
  int status = 0;
  if (waitpid(child, &status, __WALL) != child) return false;
  user_fpregs_struct registers{};
  const bool read = ptrace(PTRACE_GETFPREGS, child, nullptr, &registers) == 0;
  if (read) std::printf("control word %04X\n", registers.cwd);
  std::fflush(stdout);
  ptrace(PTRACE_DETACH, child, nullptr, nullptr);
  return read;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fpu-probe PROGRAM [ARG...]\n");
    return 2;
  }
  // Without SA_RESTART, so that the signal interrupts the wait below.
  struct sigaction action {};
  action.sa_handler = Ask;
  sigemptyset(&action.sa_mask);
  sigaction(SIGUSR1, &action, nullptr);
  const pid_t child = fork();
  if (child == 0) {
    std::signal(SIGUSR1, SIG_DFL);
    execvp(argv[1], argv + 1);
    std::perror("fpu-probe: exec");
    _exit(127);
  }
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(child, &status, 0);
    if (done == child && WIFEXITED(status)) return WEXITSTATUS(status);
    if (done == child && WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    if (asked) {
      asked = 0;
      if (!PrintControlWord(child)) std::printf("control word unreadable\n");
      std::fflush(stdout);
    }
  }
}
