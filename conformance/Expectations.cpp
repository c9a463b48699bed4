#include "conformance/Expectations.h"

#include <charconv>
#include <cstdint>
#include <sstream>
#include <stdexcept>

#include "conformance/ShownText.h"
#include "x87/ControlLists.h"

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

// "missing:d" or "extra:p": exactly those letters wrong that way, none the other.
bool FlagsFit(const std::string& detail, CaseFlags missing, CaseFlags extra) {
  if (detail == "*") return true;
  const auto colon = detail.find(':');
  const std::string side = detail.substr(0, colon), letters = detail.substr(colon + 1);
  if (side == "missing") return missing.Letters() == letters && extra.None();
  return extra.Letters() == letters && missing.None();
}

bool ValidLetters(const std::string& letters) {
  if (letters.empty()) return false;
  std::size_t from = 0;
  for (const char letter : letters) {
    const auto at = std::string_view("idzoup^").find(letter, from);
    if (at == std::string_view::npos) return false;
    from = at + 1;
  }
  return true;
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
    if (!(words >> e.op)) continue;
    std::string more;
    const auto fail = [&](const std::string& why) {
      throw std::invalid_argument(source + " line " + std::to_string(number) + ": " + why);
    };
    if (!(words >> e.pc >> e.rc >> e.kind >> e.detail) || (words >> more))
      fail("expected 5 fields, OP PC RC KIND DETAIL ('*' for any)");
    if (!Names(x87::kOperations, e.op)) fail("unknown operation " + Quoted(e.op));
    if (!Names(x87::kPrecisions, e.pc)) fail("unknown precision " + Quoted(e.pc));
    if (!Names(x87::kRoundings, e.rc)) fail("unknown rounding " + Quoted(e.rc));
    if (e.kind == "result") {
      if (e.detail != "*" && e.detail != "sign" && e.detail != "exponent" &&
          e.detail != "last-place" && e.detail != "more")
        fail("a result's detail is *, sign, exponent, last-place or more, not '" + e.detail + "'");
    } else if (e.kind == "flags") {
      const auto colon = e.detail.find(':');
      const std::string side = e.detail.substr(0, colon);
      if (e.detail != "*" &&
          (colon == std::string::npos || (side != "missing" && side != "extra") ||
           !ValidLetters(e.detail.substr(colon + 1))))
        fail("a flags detail is *, missing:LETTERS or extra:LETTERS (of idzoup), not '" + e.detail +
             "'");
    } else if (e.kind != "*") {
      fail("the kind is result, flags or *, not '" + e.kind + "'");
    } else if (e.detail != "*") {
      fail("any kind takes any detail: '*', not '" + e.detail + "'");
    }
    e.text = e.op + " " + e.pc + " " + e.rc + " " + e.kind + " " + e.detail;
    e.line = number;
    expectations.patterns_.push_back(e);
  }
  if (in.bad()) throw std::invalid_argument(source + ": a read error");
  return expectations;
}

const Expectation* Expectations::Match(const Case& c, const std::string& difference,
                                       CaseFlags missing, CaseFlags extra, bool wrongResult) {
  for (Expectation& e : patterns_) {
    if (!Fits(e.op, x87::kOperations, c.op) || !Fits(e.pc, x87::kPrecisions, c.precision) ||
        !Fits(e.rc, x87::kRoundings, c.rounding))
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

}  // namespace conformance
