#include "conformance/Expectations.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "conformance/ControlLists.h"
#include "conformance/EchoedText.h"
#include "conformance/StateFields.h"
#include "conformance/SubjectGuard.h"
#include "conformance/Wildcard.h"

namespace conformance {
namespace {

template <class T, std::size_t N>
bool Names(const std::array<std::pair<std::string_view, T>, N>& table, const std::string& name) {
  if (name == "*") return true;
  for (const auto& [text, value] : table)
    if (text == name) return true;
  return false;
}

template <class T, std::size_t N>
bool Fits(const std::string& pattern, const std::array<std::pair<std::string_view, T>, N>& table,
          T value) {
  return pattern == "*" || pattern == NameOf(table, value);
}

bool ValidLetters(std::string_view letters) {
  if (letters.empty()) return false;
  std::size_t from = 0;
  for (const char letter : letters) {
    const auto at = std::string_view("idzoup^").find(letter, from);
    if (at == std::string_view::npos) return false;
    from = at + 1;
  }
  return true;
}

// The letters a flags detail names on one side ("missing" or "extra"):
// nullopt where it names none that way.
struct FlagSide {
  std::string letters;
  bool amongOthers = false;  // "d+": d and perhaps more
};
std::optional<FlagSide> SideOf(std::string_view detail, std::string_view side) {
  for (std::size_t start = 0;;) {
    const std::size_t comma = detail.find(',', start);
    const std::string_view part =
        detail.substr(start, comma == std::string_view::npos ? comma : comma - start);
    if (part.substr(0, part.find(':')) == side) {
      std::string_view letters = part.substr(side.size() + 1);
      const bool amongOthers = !letters.empty() && letters.back() == '+';
      if (amongOthers) letters.remove_suffix(1);
      return FlagSide{std::string(letters), amongOthers};
    }
    if (comma == std::string_view::npos) return std::nullopt;
    start = comma + 1;
  }
}

// "missing:LETTERS", "extra:LETTERS" or both, comma-joined: a side named
// exactly so (or, with "+", including those), a side not named none.
bool ValidFlagsDetail(std::string_view detail) {
  if (detail == "*") return true;
  const std::size_t comma = detail.find(',');
  const std::string_view first = detail.substr(0, comma);
  const std::string_view second =
      comma == std::string_view::npos ? std::string_view() : detail.substr(comma + 1);
  const auto valid = [](std::string_view part, std::string_view side) {
    if (part.substr(0, side.size() + 1) != std::string(side) + ":") return false;
    std::string_view letters = part.substr(side.size() + 1);
    if (!letters.empty() && letters.back() == '+') letters.remove_suffix(1);
    return ValidLetters(letters);
  };
  if (comma == std::string_view::npos) return valid(first, "missing") || valid(first, "extra");
  return valid(first, "missing") && valid(second, "extra");
}

bool FlagsFit(const std::string& detail, CaseFlags missing, CaseFlags extra) {
  if (detail == "*") return true;
  const auto fits = [&](std::string_view side, const CaseFlags& wrong) {
    const std::optional<FlagSide> named = SideOf(detail, side);
    if (!named) return wrong.None();
    const std::string letters = wrong.Letters();
    if (!named->amongOthers) return letters == named->letters;
    for (const char letter : named->letters)
      if (letters.find(letter) == std::string::npos) return false;
    return true;
  };
  return fits("missing", missing) && fits("extra", extra);
}

// Why a unit pattern's field and detail cannot be, or empty.
std::string UnitDetailFault(const std::string& field, const std::string& detail) {
  std::vector<std::string_view> fields;
  for (const std::string_view name : kStateFields)
    if (WildcardFits(field, name)) fields.push_back(name);
  if (fields.empty())
    return "no field is named like " + Quoted(field) +
           " (result, MEM, EFLAGS, CW, SW, TW, FOP, R0 to R7)";
  if (detail == "*") return "";
  // One way to tell a difference for every field named.
  for (const std::string_view name : fields)
    if (DetailKindOf(name) != DetailKindOf(fields[0]) ||
        (DetailKindOf(name) == DetailKind::Parts && name != fields[0]))
      return "the fields like " + Quoted(field) + " differ in different ways: the detail is '*'";
  const std::string_view name = fields[0];
  switch (DetailKindOf(name)) {
    case DetailKind::Result:
      if (detail == "ok" || detail == "fault" || detail == "undefined" || detail == "unsupported" ||
          IsGuardedSignalName(detail))
        return "";
      return "the result's detail is *, ok, fault, undefined, unsupported or the signal the "
             "subject raised "
             "(SIGILL, SIGFPE, SIGSEGV, SIGBUS), not " +
             Quoted(detail);
    case DetailKind::Register:
      if (detail == "sign" || detail == "exponent" || detail == "last-place" || detail == "more")
        return "";
      return "a register's detail is *, sign, exponent, last-place or more, not " + Quoted(detail);
    case DetailKind::Parts: {
      std::string_view list = detail;
      if (list.back() == '+') list.remove_suffix(1);
      if (PartsNamed(name, list)) return "";
      return std::string(name) + "'s detail is * or a comma list of " + PartList(name) +
             " (ending in + for those among others), not " + Quoted(detail);
    }
    case DetailKind::None:
      break;
  }
  return std::string(name) + " takes no detail but '*', not " + Quoted(detail);
}

bool UnitDetailFits(const Expectation& e, const FieldDifference& d) {
  if (!WildcardFits(e.field, d.field)) return false;
  if (e.detail == "*") return true;
  if (DetailKindOf(d.field) != DetailKind::Parts) return e.detail == d.detail;
  std::string_view list = e.detail;
  const bool amongOthers = list.back() == '+';
  if (amongOthers) list.remove_suffix(1);
  const std::uint32_t named = PartsNamed(d.field, list).value_or(0);
  return amongOthers ? (d.parts & named) == named : d.parts == named;
}

}  // namespace

std::string ResultDifference(const std::string& expected, const std::string& got) {
  // An extended result, "SSSS:MMMMMMMMMMMMMMMM" (a remainder's first word too).
  const auto hex = [](const std::string& text, std::size_t at, std::size_t digits,
                      std::uint64_t& value) {
    const char* begin = text.data() + at;
    const auto [end, error] = std::from_chars(begin, begin + digits, value, 16);
    return error == std::errc() && end == begin + digits;
  };
  std::uint64_t field[2] = {}, significand[2] = {};
  if (expected.size() < 21 || got.size() < 21 || expected[4] != ':' || got[4] != ':' ||
      !hex(expected, 0, 4, field[0]) || !hex(got, 0, 4, field[1]) ||
      !hex(expected, 5, 16, significand[0]) || !hex(got, 5, 16, significand[1]) ||
      expected.substr(21) != got.substr(21))
    return "more";
  if (significand[0] == significand[1] && (field[0] ^ field[1]) == 0x8000) return "sign";
  if (significand[0] == significand[1] && field[0] != field[1]) return "exponent";
  if (field[0] == field[1] &&
      (significand[0] - significand[1] == 1 || significand[1] - significand[0] == 1))
    return "last-place";
  return "more";
}

Expectations Expectations::Read(std::istream& in, const std::string& source) {
  Expectations expectations;
  expectations.source_ = source;
  long long number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const std::string text = line.substr(0, line.find('#'));
    std::istringstream words(text);
    Expectation e;
    std::string first;
    if (!(words >> first)) continue;
    std::string more;
    const auto fail = [&](const std::string& why) {
      throw std::invalid_argument(source + " line " + std::to_string(number) + ": " + why);
    };
    if (first == "unit") {
      e.unit = true;
      if (!(words >> e.instruction >> e.field >> e.detail) || (words >> more))
        fail("expected 4 fields for a unit case, unit INSTRUCTION FIELD DETAIL ('*' for any)");
      if (!FitsAnyInstruction(e.instruction))
        fail("no instruction is named like " + Quoted(e.instruction) +
             " (a mnemonic: fld, fadd, fnstsw ...; '*' for any run of characters)");
      if (const std::string fault = UnitDetailFault(e.field, e.detail); !fault.empty()) fail(fault);
      e.text = "unit " + e.instruction + " " + e.field + " " + e.detail;
    } else {
      e.op = first;
      if (!(words >> e.pc >> e.rc >> e.kind >> e.detail) || (words >> more))
        fail(
            "expected 5 fields, OP PC RC KIND DETAIL, or 4 for a unit case, unit INSTRUCTION FIELD "
            "DETAIL ('*' for any)");
      if (!Names(conformance::kOperations, e.op)) fail("unknown operation " + Quoted(e.op));
      if (!Names(conformance::kPrecisions, e.pc)) fail("unknown precision " + Quoted(e.pc));
      if (!Names(conformance::kRoundings, e.rc)) fail("unknown rounding " + Quoted(e.rc));
      if (e.kind == "result") {
        if (e.detail != "*" && e.detail != "sign" && e.detail != "exponent" &&
            e.detail != "last-place" && e.detail != "more" && !IsGuardedSignalName(e.detail))
          fail(
              "a result's detail is *, sign, exponent, last-place, more or the signal the "
              "subject raised (SIGILL, SIGFPE, SIGSEGV, SIGBUS), not " +
              Quoted(e.detail));
      } else if (e.kind == "flags") {
        if (!ValidFlagsDetail(e.detail))
          fail(
              "a flags detail is *, missing:LETTERS, extra:LETTERS or both, comma-joined "
              "(of idzoup^ in order, ending in + for those among others), not " +
              Quoted(e.detail));
      } else if (e.kind != "*") {
        fail("the kind is result, flags or *, not " + Quoted(e.kind));
      } else if (e.detail != "*") {
        fail("any kind takes any detail: '*', not " + Quoted(e.detail));
      }
      e.text = e.op + " " + e.pc + " " + e.rc + " " + e.kind + " " + e.detail;
    }
    e.line = number;
    expectations.patterns_.push_back(e);
  }
  if (in.bad()) throw std::invalid_argument(source + ": a read error");
  return expectations;
}

const Expectation* Expectations::Match(const Case& c, const std::string& difference,
                                       CaseFlags missing, CaseFlags extra, bool wrongResult) {
  for (Expectation& e : patterns_) {
    if (e.unit || !Fits(e.op, conformance::kOperations, c.op) ||
        !Fits(e.pc, conformance::kPrecisions, c.precision) ||
        !Fits(e.rc, conformance::kRoundings, c.rounding))
      continue;
    const bool kindFits =
        e.kind == "*" ||
        (e.kind == "result" && wrongResult && (e.detail == "*" || e.detail == difference)) ||
        (e.kind == "flags" && !wrongResult && FlagsFit(e.detail, missing, extra));
    if (!kindFits) continue;
    ++e.matched;
    return &e;
  }
  return nullptr;
}

std::vector<const Expectation*> Expectations::MatchUnit(
    std::string_view instruction, const std::vector<FieldDifference>& differences) {
  const auto covering = [&](const FieldDifference& d) -> Expectation* {
    for (Expectation& e : patterns_)
      if (e.unit && WildcardFits(e.instruction, instruction) && UnitDetailFits(e, d)) return &e;
    return nullptr;
  };
  for (const FieldDifference& d : differences)
    if (d.field == "result")
      if (Expectation* e = covering(d)) {
        ++e->matched;
        return {e};
      }
  std::vector<Expectation*> used;
  for (const FieldDifference& d : differences) {
    Expectation* e = covering(d);
    if (e == nullptr) return {};
    if (std::find(used.begin(), used.end(), e) == used.end()) used.push_back(e);
  }
  for (Expectation* e : used) ++e->matched;
  return {used.begin(), used.end()};
}

}  // namespace conformance
