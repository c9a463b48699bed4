#pragma once

// The Intel mnemonic of an 11-bit x87 opcode (the group in bits 8-10, the
// ModR/M byte below), as reports name unit cases and patterns select them.
// A register form and the memory forms of one instruction share their
// mnemonic (fld ST(i), fld m32, fld m80 are all "fld"); an undocumented
// alias is named for what it does (DC D8+i is "fcomp", DF D0+i "fstp");
// the no-wait forms are named as such ("fnstsw", "fninit").
#include <cstdint>
#include <string_view>

namespace conformance {

// "(bad)" for an opcode that is no x87 instruction or is wider than 11 bits.
std::string_view UnitMnemonic(std::uint16_t opcode11);

}  // namespace conformance
