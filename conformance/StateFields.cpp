/*
 * Tells the difference between two state words as a set of named parts. PartsOf picks the table
 * for a field, and bit i of a set stands for entry i of that table; DifferingParts makes such
 * sets, PartNames writes them and PartsNamed reads them back. Reordering a table therefore changes
 * what a stored set means and the order of names.
 */
#include "conformance/StateFields.h"

#include <span>

namespace conformance {
namespace {

struct Part {
  std::uint32_t mask;
  std::string_view name;
};

// A field of several bits is one part, so TOP differs once however many of its bits do.
constexpr Part kStatus[] = {{0x0001, "IE"}, {0x0002, "DE"}, {0x0004, "ZE"}, {0x0008, "OE"},
                            {0x0010, "UE"}, {0x0020, "PE"}, {0x0040, "SF"}, {0x0080, "ES"},
                            {0x0100, "C0"}, {0x0200, "C1"}, {0x0400, "C2"}, {0x3800, "TOP"},
                            {0x4000, "C3"}, {0x8000, "B"}};
constexpr Part kControl[] = {{0x0001, "IM"}, {0x0002, "DM"}, {0x0004, "ZM"},
                             {0x0008, "OM"}, {0x0010, "UM"}, {0x0020, "PM"},
                             {0x0300, "PC"}, {0x0C00, "RC"}, {0x1000, "IC"}};
constexpr Part kEflags[] = {{0x0001, "CF"}, {0x0004, "PF"}, {0x0010, "AF"},
                            {0x0040, "ZF"}, {0x0080, "SF"}, {0x0800, "OF"}};
// Two bits a physical register, R0 lowest.
constexpr Part kTags[] = {{0x0003, "R0"}, {0x000C, "R1"}, {0x0030, "R2"}, {0x00C0, "R3"},
                          {0x0300, "R4"}, {0x0C00, "R5"}, {0x3000, "R6"}, {0xC000, "R7"}};

std::span<const Part> PartsOf(std::string_view field) {
  if (field == "SW") return kStatus;
  if (field == "CW") return kControl;
  if (field == "EFLAGS") return kEflags;
  if (field == "TW") return kTags;
  // Empty for fields without parts, by which DetailKindOf tells them from words.
  return {};
}

}  // namespace

DetailKind DetailKindOf(std::string_view field) {
  if (field == "result") return DetailKind::Result;
  if (!PartsOf(field).empty()) return DetailKind::Parts;
  if (field.size() == 2 && field[0] == 'R') return DetailKind::Register;
  return DetailKind::None;
}

std::uint32_t DifferingParts(std::string_view field, std::uint32_t expected, std::uint32_t got) {
  // SW 3800 against 0220 differs in 3A20: PE, C1 and TOP, entries 5, 9 and 11, so the set is
  // 0xA20.
  std::uint32_t differ = expected ^ got, parts = 0;
  const std::span<const Part> all = PartsOf(field);
  for (std::size_t i = 0; i < all.size(); ++i) {
    if ((differ & all[i].mask) != 0) parts |= 1U << i;
    // Clearing each named bit leaves just those outside every part for the check below.
    differ &= ~all[i].mask;
  }
  // EFLAGS beyond the arithmetic flags are no part of the unit's work.
  if (field != "EFLAGS" && differ != 0) parts |= kUnnamedPart;
  return parts;
}

std::uint32_t CountedBits(std::string_view field) {
  // Must leave out exactly what DifferingParts ignores, or Agrees and StateDifferences would
  // contradict each other. The EFLAGS masks add up to 0x8D5.
  if (field != "EFLAGS") return 0xFFFFFFFF;
  std::uint32_t bits = 0;
  for (const Part& part : PartsOf(field)) bits |= part.mask;
  return bits;
}

std::string PartNames(std::string_view field, std::uint32_t parts) {
  if ((parts & kUnnamedPart) != 0) return "*";
  std::string names;
  const std::span<const Part> all = PartsOf(field);
  for (std::size_t i = 0; i < all.size(); ++i)
    if ((parts >> i) & 1U) names += (names.empty() ? "" : ",") + std::string(all[i].name);
  return names;
}

std::optional<std::uint32_t> PartsNamed(std::string_view field, std::string_view list) {
  const std::span<const Part> all = PartsOf(field);
  std::uint32_t parts = 0;
  for (std::size_t start = 0;;) {
    const std::size_t comma = list.find(',', start);
    const std::string_view name =
        list.substr(start, comma == std::string_view::npos ? comma : comma - start);
    bool known = false;
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i].name == name) {
        parts |= 1U << i;
        known = true;
      }
    // An empty name matches no part, so an empty list or "PE," is refused, as is "*". A repeated
    // name merely sets its bit again.
    if (!known) return std::nullopt;
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

std::string PartList(std::string_view field) {
  std::string names;
  for (const Part& part : PartsOf(field))
    names += (names.empty() ? "" : " ") + std::string(part.name);
  return names;
}

}  // namespace conformance
