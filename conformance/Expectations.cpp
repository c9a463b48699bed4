/*
 * Reads a list of known-failure patterns and finds the ones that account for a mismatch. Read
 * checks each line before storing it and throws with the source and line number, so the matching
 * code takes names and details as well formed. For an ordinary case, ResultDifference puts the
 * difference between two result texts into one word, which Match compares with the patterns along
 * with the flags; MatchUnit works from a unit instruction's list of field differences. Both take
 * the first pattern that fits, in the order read, and count its use in `matched`, so the order of
 * the lines matters where patterns overlap.
 */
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

// Call this only with a name that Names has accepted and that is not "*": an unknown name is not
// reported but gives the first operation of the list.
Op NamedOperation(const std::string& name) {
  for (const auto& [text, op] : conformance::kOperations)
    if (text == name) return op;
  return conformance::kOperations[0].second;
}

bool ValidLetters(std::string_view letters) {
  if (letters.empty()) return false;
  std::size_t from = 0;
  for (const char letter : letters) {
    // Each search starts just past the previous letter's place, which enforces both order and
    // uniqueness: "dz" passes (places 1 and 2), while "zd" and "dd" fail because the second letter
    // is sought too far along.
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
// Expects a detail that ValidFlagsDetail has accepted and that is not "*". The letters are taken
// from one past the side's name, which relies on the colon being there. From "missing:d+,extra:z",
// the side "missing" gives "d" with amongOthers set, and "extra" gives "z" without it.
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
    // The plus is dropped before the letters are checked, so "missing:+" leaves an empty list and
    // is refused.
    if (!letters.empty() && letters.back() == '+') letters.remove_suffix(1);
    return ValidLetters(letters);
  };
  // With two sides the order is fixed, missing before extra. A third part needs no test of its
  // own, since its comma stays among the second side's letters and ValidLetters refuses it.
  if (comma == std::string_view::npos) return valid(first, "missing") || valid(first, "extra");
  return valid(first, "missing") && valid(second, "extra");
}

bool FlagsFit(const std::string& detail, CaseFlags missing, CaseFlags extra) {
  if (detail == "*") return true;
  // A side the pattern leaves out must have no wrong flags at all: "missing:d+" fits a case that
  // lacks both d and z, but not one that also has an extra flag.
  const auto fits = [&](std::string_view side, const CaseFlags& wrong) {
    const std::optional<FlagSide> named = SideOf(detail, side);
    if (!named) return wrong.None();
    const std::string letters = wrong.Letters();
    // Without the plus the letters are compared as text, so both their set and their order have to
    // agree.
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
  // Any fields may share "*". A specific detail needs fields of one kind, and a field told by its
  // parts has to stand alone, because PartsNamed reads a list by the field's own name.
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
  // The detail is never empty here, as Read extracts it as a word, so back() is valid.
  const bool amongOthers = list.back() == '+';
  if (amongOthers) list.remove_suffix(1);
  // Read has already parsed this list, and for a field told by parts it admits only a pattern that
  // names that one field, so the list is read here under the same name as it was there.
  const std::uint32_t named = PartsNamed(d.field, list).value_or(0);
  // With the plus, the named bits must all be among the differing ones: named 01 fits parts 11.
  // Without it the two masks must be equal, so 01 fits only 01.
  return amongOthers ? (d.parts & named) == named : d.parts == named;
}

}  // namespace

namespace {

// An extended value's "SSSS:MMMMMMMMMMMMMMMM", or nothing.
std::optional<Extended80> ExtendedWord(std::string_view text) {
  std::uint64_t field = 0, significand = 0;
  // Four digits, a colon and sixteen digits make 21 characters. The colon's place is checked first
  // so that the two substr calls below split the text correctly.
  if (text.size() != 21 || text[4] != ':') return std::nullopt;
  const auto hex = [](std::string_view digits, std::uint64_t& value) {
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // from_chars stops quietly at the first character that is no hex digit, so the end must be
    // compared too, or "12G4" would be read as 12.
    return error == std::errc() && end == digits.data() + digits.size();
  };
  if (!hex(text.substr(0, 4), field) || !hex(text.substr(5), significand)) return std::nullopt;
  return Extended80::FromBits(static_cast<std::uint16_t>(field), significand);
}

// Neighbours of one sign: one unit in the last place apart, across a
// binade's edge too (the largest significand of one exponent and the
// smallest of the next), the denormals below the smallest normal.
bool Neighbours(Extended80 a, Extended80 b) {
  if ((a.signExponent ^ b.signExponent) & 0x8000) return false;
  const auto order = [](Extended80 x) -> std::optional<std::uint64_t> {
    const unsigned field = x.BiasedExponent();
    const bool integer = (x.significand & Extended80::kIntegerBit) != 0;
    // Infinities and NaNs have no order, nor have encodings whose integer bit disagrees with the
    // exponent field (set with field 0, clear with another). The largest finite number and
    // infinity are therefore not neighbours.
    if (field == Extended80::kMaxExponentField || (field != 0) != integer) return std::nullopt;
    // Denormals count up from zero to 2^63 - 1, and the smallest normal, field 1, has order 2^63,
    // so the step between them is one like any other.
    if (field == 0) return x.significand;
    // Below 2^15 exponents of 2^63 steps each: past 2^64 once for each.
    return (static_cast<std::uint64_t>(field) << 63) + (x.significand & ~Extended80::kIntegerBit);
  };
  const auto ka = order(a), kb = order(b);
  // The fields are compared because the orders repeat every two exponents: field 1 with
  // significand 2^63 + 1 and field 3 with significand 2^63 would otherwise come out one apart.
  if (!ka || !kb || a.BiasedExponent() + 1 < b.BiasedExponent() ||
      b.BiasedExponent() + 1 < a.BiasedExponent())
    return false;
  // The orders wrap past 2^64 only for fields above 1, and neighbours'
  // fields differ by one at most: their difference is exact modulo 2^64.
  return *ka - *kb == 1 || *kb - *ka == 1;
}

// How one word of a result differs, or "" where it does not.
std::string WordDifference(std::string_view expected, std::string_view got) {
  if (expected == got) return "";
  const auto e = ExtendedWord(expected), g = ExtendedWord(got);
  if (!e || !g) return "more";
  // The XOR must be exactly 0x8000, meaning that the exponents agree. Where the exponent differs
  // as well as the sign, the word falls through to "exponent" below.
  if (e->significand == g->significand && (e->signExponent ^ g->signExponent) == 0x8000)
    return "sign";
  if (Neighbours(*e, *g)) return "last-place";
  if (e->significand == g->significand) return "exponent";
  return "more";
}

// Runs of spaces yield no empty words. The views point into `text`, so the string behind it must
// outlive them.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

}  // namespace

// Word by word: a result of several (an extract's, fsincos's) differs as
// its one differing word does, by one ulp where each differing word does,
// else by more; its codes (q=, c2=) must agree.
std::string ResultDifference(const std::string& expected, const std::string& got) {
  const std::vector<std::string_view> e = Words(expected), g = Words(got);
  // Words are compared by position, so a different number of them cannot be lined up and counts as
  // "more".
  if (e.size() != g.size() || e.empty()) return "more";
  std::string only;
  int differing = 0;
  bool allLastPlace = true;
  for (std::size_t i = 0; i < e.size(); ++i) {
    const std::string d = WordDifference(e[i], g[i]);
    if (d.empty()) continue;
    ++differing;
    only = d;
    allLastPlace = allLastPlace && d == "last-place";
  }
  // Two words that each differ in sign give "more"; only last-place differences combine. Texts
  // with no differing word also end as "more", so the answer has meaning only for a known
  // mismatch.
  if (differing == 1) return only;
  return differing > 1 && allLastPlace ? "last-place" : "more";
}

// A normal number, which a trigonometric instruction takes only below 2^63.
bool Ordinary(Extended80 x, bool trigonometric) {
  const int field = x.BiasedExponent();
  return field != 0 && field != Extended80::kMaxExponentField &&
         (x.significand & Extended80::kIntegerBit) != 0 &&
         (!trigonometric || field < Extended80::kBias + 63);
}

// Decides whether a wrong result may pass as a transcendental's last-place error: the flags have
// to agree and the operands have to be ordinary numbers, so a difference on a zero, denormal,
// infinity or NaN operand does not qualify.
bool LastPlaceOnly(const Case& c, const std::string& difference, CaseFlags missing,
                   CaseFlags extra) {
  // One operand and a result form other than plain Extended mark the operations whose operand is
  // held below 2^63; the second operand of a binary one has no such bound.
  const bool trigonometric = FormOf(c.op).operands == 1 && FormOf(c.op).result != ResultForm::Extended;
  return Transcendental(c.op) && difference == "last-place" && missing.flags.None() &&
         extra.flags.None() && Ordinary(c.a, trigonometric) &&
         (!Binary(c.op) || Ordinary(c.b, false));
}

Expectations Expectations::Read(std::istream& in, const std::string& source) {
  Expectations expectations;
  expectations.source_ = source;
  long long number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // A '#' starts a comment anywhere in a line. Lines left blank are skipped but still counted,
    // so that the numbers in messages match the source.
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
      // A last place's pattern has no detail; "*" is taken too.
      const bool read = static_cast<bool>(words >> e.pc >> e.rc >> e.kind);
      // A failed read leaves the stream failed, so the test for surplus words below finds none and
      // the default detail stands.
      if (read && !(words >> e.detail)) e.detail = e.kind == "last-place" ? "*" : "";
      if (!read || e.detail.empty() || (words >> more))
        fail(
            "expected 5 fields, OP PC RC KIND DETAIL, or 4 for a unit case, unit INSTRUCTION "
            "FIELD DETAIL, or for a transcendental's last place OP PC RC last-place ('*' for any)");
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
      } else if (e.kind == "last-place") {
        if (e.detail != "*") fail("a last place takes no detail but '*', not " + Quoted(e.detail));
        // "*" is let through because LastPlaceOnly tests the operation of each case itself. The
        // name was checked above, which NamedOperation needs.
        if (e.op != "*" && !Transcendental(NamedOperation(e.op)))
          fail("only the transcendentals (fsin ... fyl2xp1) have a last-place kind, not " +
               Quoted(e.op) + ": its results are bit for bit, a wrong one is 'result last-place'");
      } else if (e.kind != "*") {
        fail("the kind is result, flags, last-place or *, not " + Quoted(e.kind));
      } else if (e.detail != "*") {
        fail("any kind takes any detail: '*', not " + Quoted(e.detail));
      }
      // The text is rebuilt from the fields, so spacing and comments from the line are gone, and a
      // last-place pattern reads the same with or without its "*".
      e.text = e.op + " " + e.pc + " " + e.rc + " " + e.kind +
               (e.kind == "last-place" ? "" : " " + e.detail);
    }
    e.line = number;
    expectations.patterns_.push_back(e);
  }
  // getline ends the loop on a read error just as at the end of input; without this test a partly
  // read list would pass for a whole one.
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
    // A wrong result rules out the flags kind, even when flags are wrong too, and the result kind
    // fits whatever the flags are. Only "*" fits both sorts of mismatch.
    const bool kindFits =
        e.kind == "*" ||
        (e.kind == "result" && wrongResult && (e.detail == "*" || e.detail == difference)) ||
        (e.kind == "last-place" && wrongResult && LastPlaceOnly(c, difference, missing, extra)) ||
        (e.kind == "flags" && !wrongResult && FlagsFit(e.detail, missing, extra));
    if (!kindFits) continue;
    // Only the first fitting pattern is counted, so a later one that covers the same cases may
    // stay at zero. The pointer returned is into patterns_ and lives no longer than it does.
    ++e.matched;
    return &e;
  }
  return nullptr;
}

// All or nothing: the patterns returned cover the whole mismatch, and an empty list means that
// some difference has none, or that there were no differences.
std::vector<const Expectation*> Expectations::MatchUnit(
    std::string_view instruction, const std::vector<FieldDifference>& differences) {
  const auto covering = [&](const FieldDifference& d) -> Expectation* {
    for (Expectation& e : patterns_)
      if (e.unit && WildcardFits(e.instruction, instruction) && UnitDetailFits(e, d)) return &e;
    return nullptr;
  };
  // A pattern that covers the "result" difference accounts for the other fields as well, so it is
  // looked for first, wherever that difference stands in the list.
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
  // Counting waits until every difference is covered, so a mismatch covered in part leaves the
  // counts alone. A pattern that covers several fields is counted once.
  for (Expectation* e : used) ++e->matched;
  return {used.begin(), used.end()};
}

}  // namespace conformance
