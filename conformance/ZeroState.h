#pragma once

#include "x87/x87.h"

namespace conformance {

// A state of the library's version with every field 0, for a table, a job
// or a run to fill in.
inline x87_state ZeroState() {
  x87_state s{};
  s.version = X87_STATE_VERSION;
  return s;
}

}  // namespace conformance
