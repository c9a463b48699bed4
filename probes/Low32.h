#pragma once

#include <cstdint>

namespace probes {

// What a 32-bit variable keeps of a 64-bit integer.
constexpr std::int32_t Low32(std::int64_t n) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
}

}  // namespace probes
