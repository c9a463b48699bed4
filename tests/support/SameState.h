#pragma once

// Two units' states alike field by field: the words, FOP, the pointers and
// selectors, the version and generation, and each register's significand
// and exponent (a host's unit writes its registers back whole, their
// padding as it comes, so the bytes between are not compared).
#include "x87/x87.h"

inline bool SameState(const x87_state& a, const x87_state& b) {
  bool same = a.version == b.version && a.control == b.control && a.status == b.status &&
              a.tag == b.tag && a.last_opcode == b.last_opcode &&
              a.instruction_pointer == b.instruction_pointer &&
              a.data_pointer == b.data_pointer &&
              a.instruction_selector == b.instruction_selector &&
              a.data_selector == b.data_selector && a.generation == b.generation;
  for (int r = 0; r < 8; ++r)
    same = same && a.registers[r].significand == b.registers[r].significand &&
           a.registers[r].sign_exponent == b.registers[r].sign_exponent;
  return same;
}
