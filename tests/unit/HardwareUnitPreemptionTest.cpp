// x87_hw_execute with more threads than processors, so that the kernel
// switches between them in the middle of a call: the FOP a control
// instruction leaves must still be the one the unit holds, never the one a
// context switch leaves (on some processors the kernel's save of the unit
// keeps FOP only with an exception pending).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "x87/x87.h"
#include "x87/x87_host_unit.h"

namespace {

constexpr std::uint16_t kStanding = 0x151;  // FOP before: fcom st(1)
constexpr std::uint16_t kImageFop = 0x4E9;  // FOP in the image frstor loads

struct ControlCase {
  const char* name;
  std::uint16_t opcode;
  std::uint16_t fopAfter;
  bool storesFop;  // fnstenv: FOP in the image too
};

constexpr ControlCase kCases[] = {
    {"fnstsw ax", 0x7E0, kStanding, false},
    {"fnclex", 0x3E2, kStanding, false},
    {"fnstenv", 0x136, kStanding, true},
    {"frstor", 0x526, kImageFop, false},
};

TEST(HardwareUnitPreemption, ControlInstructionsKeepFop) {
  x87_state initial;
  x87_init(&initial);
  initial.last_opcode = kStanding;
  std::uint8_t saved[108];
  x87_state_to_fsave(&initial, saved);
  saved[18] = kImageFop & 0xFF;
  saved[19] = kImageFop >> 8;

  std::atomic<long> wrong[std::size(kCases)] = {};
  std::atomic<long> calls{0};
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  const unsigned threads = 4 * std::max(1U, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      long local[std::size(kCases)] = {}, count = 0;
      while (std::chrono::steady_clock::now() < end)
        for (int k = 0; k < 256; ++k)
          for (std::size_t c = 0; c < std::size(kCases); ++c) {
            x87_state s = initial;
            std::uint8_t memory[108];
            std::memcpy(memory, saved, sizeof memory);
            if (x87_hw_execute(&s, kCases[c].opcode, memory, nullptr) != X87_OK ||
                s.last_opcode != kCases[c].fopAfter ||
                (kCases[c].storesFop && (memory[18] | memory[19] << 8) != kStanding))
              ++local[c];
            ++count;
          }
      for (std::size_t c = 0; c < std::size(kCases); ++c) wrong[c] += local[c];
      calls += count;
    });
  for (std::thread& t : pool) t.join();
  for (std::size_t c = 0; c < std::size(kCases); ++c)
    EXPECT_EQ(wrong[c].load(), 0) << kCases[c].name << ", of " << calls.load() / std::size(kCases)
                                  << " calls";
}

}  // namespace
