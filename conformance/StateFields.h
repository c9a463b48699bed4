#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace conformance {

// The fields of a unit case's state after, as records and known-failure
// patterns name them, and the parts a word's difference is told by.
inline constexpr std::string_view kStateFields[] = {"result", "MEM", "EFLAGS", "CW", "SW",
                                                    "TW",     "FOP", "R0",     "R1", "R2",
                                                    "R3",     "R4",  "R5",     "R6", "R7"};

// How a field's difference is told: the result the side under test gave
// (ok, fault, undefined, unsupported); the parts of a word that differ (SW by its bits
// and TOP, CW by its masks, PC and RC, EFLAGS by its arithmetic flags, TW by
// the registers whose tags differ); a register as a result differs (sign,
// exponent, last-place, more); or not at all (MEM, FOP: "*").
enum class DetailKind { Result, Parts, Register, None };
DetailKind DetailKindOf(std::string_view field);

// The parts of a word field that differ between two values, one bit each
// in the order of PartNames; kUnnamedPart where bits outside every part do.
inline constexpr std::uint32_t kUnnamedPart = 1U << 31;
std::uint32_t DifferingParts(std::string_view field, std::uint32_t expected, std::uint32_t got);
// The bits of a word field whose difference counts: all but those of
// EFLAGS outside its parts. DifferingParts is 0 where none of them differs.
std::uint32_t CountedBits(std::string_view field);
// "C1,PE" for a set of parts of `field`; "*" where an unnamed part is among
// them, which no list can name.
std::string PartNames(std::string_view field, std::uint32_t parts);
// The parts a comma list names ("PE,SF"); nullopt where a name is no part
// of `field`.
std::optional<std::uint32_t> PartsNamed(std::string_view field, std::string_view list);
// The names of the parts of a field, for messages: "IE DE ZE ...".
std::string PartList(std::string_view field);

}  // namespace conformance
