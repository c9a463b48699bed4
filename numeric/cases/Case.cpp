/*
 * Reads case-table lines into Case values, runs them on an engine and writes them out again in the
 * same notation. ParseCase stores the expected result in the text form that Run produces, so the
 * two Outcomes can be compared directly. The field helpers throw CaseSyntaxError on bad text,
 * which ends the parse of that line. Format prints the outcome it is handed, not the one stored in
 * the case.
 */
#include "numeric/cases/Case.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <sstream>
#include <vector>

#include "numeric/ControlLists.h"

namespace numeric::cases {
namespace {

constexpr std::array<std::pair<std::string_view, Comparison>, 4> kComparisons = {{
    {"lt", Comparison::Less},
    {"eq", Comparison::Equal},
    {"gt", Comparison::Greater},
    {"un", Comparison::Unordered},
}};

template <class T, std::size_t N>
T Lookup(const std::array<std::pair<std::string_view, T>, N>& table, std::string_view word,
         const char* what) {
  for (const auto& [text, value] : table)
    if (text == word) return value;
  throw CaseSyntaxError(std::string("unknown ") + what + " '" + std::string(word) + "'");
}

template <class T, std::size_t N>
std::string_view NameOf(const std::array<std::pair<std::string_view, T>, N>& table, T value) {
  for (const auto& [text, entry] : table)
    if (entry == value) return text;
  // Reached only for a value that the table does not list; unlike Lookup, this does not throw.
  return "?";
}

std::uint64_t Hex(std::string_view text, std::size_t digits, const char* what) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // from_chars takes hex letters in either case, so lower case has to be looked for separately.
  const bool upper = text.find_first_of("abcdef") == std::string_view::npos;
  // The exact length also rules out overflow, as no caller asks for more than 16 digits. The end
  // check catches text that starts with digits and then goes wrong, such as 12G4.
  if (text.size() != digits || error != std::errc() || end != text.data() + text.size() || !upper)
    throw CaseSyntaxError(std::string(what) + " '" + std::string(text) + "' is not " +
                          std::to_string(digits) + " upper-case hex digits");
  return value;
}

Extended80 ParseExtended(std::string_view text, const char* what) {
  // Four digits of sign and exponent, a colon and sixteen of significand make 21. Checking this
  // first keeps both substr calls below in range.
  if (text.size() != 21 || text[4] != ':')
    throw CaseSyntaxError(std::string(what) + " '" + std::string(text) +
                          "' is not SSSS:MMMMMMMMMMMMMMMM");
  return Extended80::FromBits(static_cast<std::uint16_t>(Hex(text.substr(0, 4), 4, what)),
                              Hex(text.substr(5), 16, what));
}

X87Flags ParseFlags(std::string_view text) {
  if (text == "-") return {};
  // A letter's position here is its bit number in the flags: "zu" sets bits 2 and 4, giving 0x14.
  static constexpr std::string_view kLetters = "idzoup";
  unsigned bits = 0;
  std::size_t from = 0;
  for (const char letter : text) {
    const auto at = kLetters.find(letter, from);
    if (at == std::string_view::npos)
      throw CaseSyntaxError("flags '" + std::string(text) + "' are not letters of idzoup in order");
    bits |= 1U << at;
    // Searching on from the next position rejects repeated letters and wrong order: after "p"
    // nothing is left to find, so "pu" fails.
    from = at + 1;
  }
  return X87Flags::FromBits(bits);
}

std::string Hex16(std::uint64_t value) {
  char text[20];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(value));
  return text;
}

std::string Hex8(std::uint64_t value) {
  char text[12];
  // Eight is a minimum width, so the value must fit 32 bits to print as eight digits; ParseCase
  // ensures this for an int32 operand.
  std::snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

ControlWord Case::Word() const {
  return ControlWord::Compose({X87Flags::FromBits(X87Flags::kAll), precision, rounding, true});
}

std::optional<Case> ParseCase(std::string_view line) {
  const auto comment = line.find('#');
  // Cutting the comment off before splitting keeps the words of a reason out of the field count.
  if (comment != std::string_view::npos) line = line.substr(0, comment);
  std::istringstream words{std::string(line)};
  std::vector<std::string> fields;
  for (std::string word; words >> word;) fields.push_back(word);
  if (fields.empty()) return std::nullopt;
  if (fields.size() != 8)
    throw CaseSyntaxError("expected 8 fields (OP PC RC A B -> RESULT FLAGS), found " +
                          std::to_string(fields.size()));
  if (fields[5] != "->")
    throw CaseSyntaxError("expected '->' before the result, found '" + fields[5] + "'");

  // Operands that the operation does not use stay at their initial values.
  Case c{};
  c.op = Lookup(kOperations, fields[0], "operation");
  c.precision = Lookup(kPrecisions, fields[1], "precision");
  c.rounding = Lookup(kRoundings, fields[2], "rounding");
  switch (c.op) {
    case Op::FromI32:
      // The int32 is written as its two's-complement bits, so -1 is FFFFFFFF; Perform casts it
      // back to signed.
      c.raw = Hex(fields[3], 8, "operand");
      break;
    case Op::FromF64:
      c.raw = Hex(fields[3], 16, "operand");
      break;
    default:
      c.a = ParseExtended(fields[3], "operand A");
  }
  if (!Binary(c.op)) {
    if (fields[4] != "-")
      throw CaseSyntaxError("a one-operand case has '-' for B, not '" + fields[4] + "'");
  } else {
    c.b = ParseExtended(fields[4], "operand B");
  }
  switch (c.op) {
    case Op::Fist:
      // Parsing and printing again validates the digits and gives the same form as Run.
      c.expected.result = Hex16(Hex(fields[6], 16, "result"));
      break;
    case Op::Cmp:
      // The trip through the enum rejects unknown words before one is stored.
      c.expected.result =
          std::string(NameOf(kComparisons, Lookup(kComparisons, fields[6], "comparison")));
      break;
    default:
      c.expected.result = ParseExtended(fields[6], "result").ToString();
  }
  c.expected.flags = ParseFlags(fields[7]);
  return c;
}

Outcome Run(const Case& c, const X87Engine& engine) {
  // The overload is picked by the engine call's result type. All three return Outcome, as Perform
  // needs one return type across its branches.
  struct InTableNotation {
    Outcome operator()(const ExtendedResult& r) const { return {r.value.ToString(), r.flags}; }
    Outcome operator()(const Int64Result& r) const {
      return {Hex16(static_cast<std::uint64_t>(r.value)), r.flags};
    }
    Outcome operator()(const ComparisonResult& r) const {
      return {std::string(NameOf(kComparisons, r.outcome)), r.flags};
    }
  };
  return Perform(c, engine, InTableNotation{});
}

std::string Format(const Case& c, const Outcome& outcome) {
  std::string line(OperationName(c.op));
  line += ' ';
  line += NameOf(kPrecisions, c.precision);
  line += ' ';
  line += NameOf(kRoundings, c.rounding);
  line += ' ';
  // The operand widths match what ParseCase demands: 8 digits for an int32, 16 for a double's
  // bits.
  if (c.op == Op::FromI32) {
    line += Hex8(c.raw);
  } else if (c.op == Op::FromF64) {
    line += Hex16(c.raw);
  } else {
    line += c.a.ToString();
  }
  line += ' ';
  line += !Binary(c.op) ? "-" : c.b.ToString();
  line += " -> " + outcome.result + ' ' + outcome.flags.Letters();
  return line;
}

}  // namespace numeric::cases
