// The guard around the engine under test: a signal ends the one call, the
// next call is guarded as well, the x87 comes back as the call found it,
// and a signal outside a guarded call goes where it went before.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>

#include "conformance/SubjectGuard.h"

namespace {

using conformance::SignalName;
using conformance::SubjectGuard;

TEST(SubjectGuard, ASignalEndsTheCallAndTheNextIsGuardedToo) {
  SubjectGuard guard;
  for (const int signal : {SIGILL, SIGFPE, SIGSEGV, SIGBUS}) {
    // Twice each: the first jump must leave the signal unblocked.
    for (int time = 0; time < 2; ++time) {
      bool after = false;
      auto call = [&] {
        raise(signal);
        after = true;
      };
      EXPECT_EQ(guard.Run(call), signal) << SignalName(signal);
      EXPECT_FALSE(after) << SignalName(signal);
    }
  }
  int value = 0;
  auto returns = [&] { value = 42; };
  EXPECT_EQ(guard.Run(returns), 0);
  EXPECT_EQ(value, 42);
}

TEST(SubjectGuard, NamesTheSignals) {
  EXPECT_EQ(SignalName(SIGILL), "SIGILL");
  EXPECT_EQ(SignalName(SIGFPE), "SIGFPE");
  EXPECT_EQ(SignalName(SIGSEGV), "SIGSEGV");
  EXPECT_EQ(SignalName(SIGBUS), "SIGBUS");
  EXPECT_EQ(SignalName(SIGTERM), "signal " + std::to_string(SIGTERM));
}

// A real fault, not a signal sent: a store to a page that allows none.
TEST(SubjectGuard, CatchesAFaultingStore) {
  const long page = sysconf(_SC_PAGESIZE);
  void* locked =
      mmap(nullptr, static_cast<std::size_t>(page), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(locked, MAP_FAILED);
  SubjectGuard guard;
  auto store = [&] { *static_cast<volatile char*>(locked) = 1; };
  EXPECT_EQ(guard.Run(store), SIGSEGV);
  munmap(locked, static_cast<std::size_t>(page));
}

int passedOn = 0;
void CountIt(int) { ++passedOn; }

TEST(SubjectGuard, ASignalOutsideAGuardedCallGoesWhereItWentBefore) {
  struct sigaction counting {
  }, before{};
  counting.sa_handler = CountIt;
  sigemptyset(&counting.sa_mask);
  ASSERT_EQ(sigaction(SIGFPE, &counting, &before), 0);
  passedOn = 0;
  {
    SubjectGuard outer;
    {
      SubjectGuard inner;  // guards nest
      auto call = [] { raise(SIGFPE); };
      EXPECT_EQ(inner.Run(call), SIGFPE);
      EXPECT_EQ(passedOn, 0);
    }
    auto call = [] { raise(SIGFPE); };
    EXPECT_EQ(outer.Run(call), SIGFPE);
    EXPECT_EQ(passedOn, 0);
    raise(SIGFPE);
    EXPECT_EQ(passedOn, 1);
  }
  // The guard gone, its handler is too.
  struct sigaction now {};
  sigaction(SIGFPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, &CountIt);
  raise(SIGFPE);
  EXPECT_EQ(passedOn, 2);
  sigaction(SIGFPE, &before, nullptr);
}

#if defined(__i386__) || defined(__x86_64__)
struct X87Environment {
  std::uint16_t control, pad0, status, pad1, tags, pad2;
  std::uint32_t rest[4];
};

X87Environment Environment() {
  X87Environment env{};
  asm volatile("fnstenv %0\n\tfldenv %0" : "+m"(env));
  return env;
}

// An instruction the processor lacks, ud2, after the call has pushed two
// values, raised a flag (the square root of -1: invalid, masked) and loaded
// a word of its own: the unit comes back empty, with no flag and the
// caller's word.
TEST(SubjectGuard, AfterAnInvalidOpcodeTheX87IsAsTheCallFoundIt) {
  const std::uint16_t callers = 0x0F7F;  // round toward zero, 64 bits
  asm volatile("fldcw %0" : : "m"(callers));
  SubjectGuard guard;
  auto dies = [] {
    const std::uint16_t own = 0x0040;  // every exception unmasked, 24 bits
    asm volatile("fld1\n\tfchs\n\tfsqrt\n\tfld1\n\tfldcw %0\n\tud2" : : "m"(own) : "st", "st(1)");
  };
  EXPECT_EQ(guard.Run(dies), SIGILL);
  const X87Environment env = Environment();
  EXPECT_EQ(env.control, callers);
  EXPECT_EQ(env.status & 0x38FF, 0);  // TOP 0, no flag, no ES
  EXPECT_EQ(env.tags, 0xFFFF);        // every register empty
  const std::uint16_t powerOn = 0x037F;
  asm volatile("fldcw %0" : : "m"(powerOn));
}

// The unit's own fault (#MF, SIGFPE): 1/0 with the zero divide unmasked,
// then a waiting instruction. Nothing may stay pending, or the caller's
// next x87 instruction would fault in turn.
TEST(SubjectGuard, AfterAnUnmaskedExceptionNothingIsPending) {
  const std::uint16_t callers = 0x037F;
  asm volatile("fldcw %0" : : "m"(callers));
  SubjectGuard guard;
  auto faults = [] {
    const std::uint16_t zeroDivideUnmasked = 0x037B;
    asm volatile("fldcw %0\n\tfldz\n\tfld1\n\tfdiv %%st(1), %%st\n\tfwait"
                 :
                 : "m"(zeroDivideUnmasked)
                 : "st", "st(1)");
  };
  for (int time = 0; time < 2; ++time) {
    EXPECT_EQ(guard.Run(faults), SIGFPE);
    const X87Environment env = Environment();
    EXPECT_EQ(env.control, callers);
    EXPECT_EQ(env.status & 0x38FF, 0);
    EXPECT_EQ(env.tags, 0xFFFF);
  }
  asm volatile("fld1\n\tfstp %%st(0)\n\tfwait" : : : "memory");  // and it runs on
}
#endif

}  // namespace
