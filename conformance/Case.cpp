#include "conformance/Case.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <sstream>
#include <vector>

#include "x87/ControlLists.h"

namespace conformance {
namespace {

constexpr std::array<std::pair<std::string_view, Comparison>, 4> kComparisons = {{
    {"lt", Comparison::Less},
    {"eq", Comparison::Equal},
    {"gt", Comparison::Greater},
    {"un", Comparison::Unordered},
}};

constexpr std::array<std::pair<std::string_view, ValueClass>, 6> kClasses = {{
    {"unsupported", ValueClass::Unsupported},
    {"nan", ValueClass::NaN},
    {"normal", ValueClass::Normal},
    {"infinity", ValueClass::Infinity},
    {"zero", ValueClass::Zero},
    {"denormal", ValueClass::Denormal},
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
  return "?";
}

std::uint64_t Hex(std::string_view text, std::size_t digits, const char* what) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.size() != digits || error != std::errc() || end != text.data() + text.size())
    throw CaseSyntaxError(std::string(what) + " '" + std::string(text) + "' is not " +
                          std::to_string(digits) + " hex digits");
  return value;
}

Extended80 ParseExtended(std::string_view text, const char* what) {
  if (text.size() != 21 || text[4] != ':')
    throw CaseSyntaxError(std::string(what) + " '" + std::string(text) +
                          "' is not SSSS:MMMMMMMMMMMMMMMM");
  return Extended80::FromBits(static_cast<std::uint16_t>(Hex(text.substr(0, 4), 4, what)),
                              Hex(text.substr(5), 16, what));
}

X87Flags ParseFlags(std::string_view text) {
  if (text == "-") return {};
  static constexpr std::string_view kLetters = "idzoup";
  unsigned bits = 0;
  std::size_t from = 0;
  for (const char letter : text) {
    const auto at = kLetters.find(letter, from);
    if (at == std::string_view::npos)
      throw CaseSyntaxError("flags '" + std::string(text) + "' are not letters of idzoup in order");
    bits |= 1U << at;
    from = at + 1;
  }
  return X87Flags::FromBits(bits);
}

std::string HexDigits(std::uint64_t value, int digits) {
  char text[20];
  std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

// "q=N c2=B" after the remainder itself.
std::string RemainderText(Extended80 value, unsigned quotient, bool incomplete) {
  return value.ToString() + " q=" + std::to_string(quotient) + " c2=" + (incomplete ? "1" : "0");
}

std::string ClassText(ValueClass kind, bool negative) {
  return (negative ? "-" : "+") + std::string(NameOf(kClasses, kind));
}

int ResultWords(ResultForm form) {
  switch (form) {
    case ResultForm::Remainder:
      return 3;
    case ResultForm::Extract:
      return 2;
    default:
      return 1;
  }
}

// The result words of a case in their one spelling, or a CaseSyntaxError.
std::string ParseResult(const Case& c, const std::vector<std::string>& words) {
  const CaseForm form = FormOf(c.op);
  switch (form.result) {
    case ResultForm::Extended:
      return ParseExtended(words[0], "result").ToString();
    case ResultForm::Memory:
      return HexDigits(Hex(words[0], static_cast<std::size_t>(form.memoryDigits), "result"),
                       form.memoryDigits);
    case ResultForm::Comparison:
      return std::string(NameOf(kComparisons, Lookup(kComparisons, words[0], "comparison")));
    case ResultForm::Remainder: {
      const Extended80 value = ParseExtended(words[0], "remainder");
      const bool quotientOk = words[1].size() == 3 && words[1].starts_with("q=") &&
                              words[1][2] >= '0' && words[1][2] <= '7';
      if (!quotientOk) throw CaseSyntaxError("quotient '" + words[1] + "' is not q=0 to q=7");
      if (words[2] != "c2=0" && words[2] != "c2=1")
        throw CaseSyntaxError("incomplete bit '" + words[2] + "' is not c2=0 or c2=1");
      return RemainderText(value, static_cast<unsigned>(words[1][2] - '0'), words[2] == "c2=1");
    }
    case ResultForm::Extract:
      return ParseExtended(words[0], "exponent").ToString() + ' ' +
             ParseExtended(words[1], "significand").ToString();
    case ResultForm::Class:
      break;
  }
  const std::string& word = words[0];
  if (word.empty() || (word[0] != '+' && word[0] != '-'))
    throw CaseSyntaxError("class '" + word + "' does not start with its sign, + or -");
  return ClassText(Lookup(kClasses, std::string_view(word).substr(1), "class"), word[0] == '-');
}

}  // namespace

ControlWord Case::Word() const {
  return ControlWord::Compose({X87Flags::FromBits(X87Flags::kAll), precision, rounding, true});
}

std::optional<Case> ParseCase(std::string_view line) {
  const auto comment = line.find('#');
  if (comment != std::string_view::npos) line = line.substr(0, comment);
  std::istringstream words{std::string(line)};
  std::vector<std::string> fields;
  for (std::string word; words >> word;) fields.push_back(word);
  if (fields.empty()) return std::nullopt;
  if (fields.size() < 8)
    throw CaseSyntaxError("expected 8 fields (OP PC RC A B -> RESULT FLAGS), found " +
                          std::to_string(fields.size()));

  Case c{};
  c.op = Lookup(kOperations, fields[0], "operation");
  const CaseForm form = FormOf(c.op);
  const auto resultWords = static_cast<std::size_t>(ResultWords(form.result));
  if (fields.size() != 7 + resultWords)
    throw CaseSyntaxError("expected " + std::to_string(7 + resultWords) + " fields for " +
                          fields[0] + ", found " + std::to_string(fields.size()));
  if (fields[5] != "->")
    throw CaseSyntaxError("expected '->' before the result, found '" + fields[5] + "'");
  c.precision = Lookup(kPrecisions, fields[1], "precision");
  c.rounding = Lookup(kRoundings, fields[2], "rounding");
  if (form.operands == 0) {
    c.raw = Hex(fields[3], static_cast<std::size_t>(form.memoryDigits), "operand");
  } else {
    c.a = ParseExtended(fields[3], "operand A");
  }
  if (form.operands == 2) {
    c.b = ParseExtended(fields[4], "operand B");
  } else if (fields[4] != "-") {
    throw CaseSyntaxError("a one-operand case has '-' for B, not '" + fields[4] + "'");
  }
  c.expected.result = ParseResult(
      c, std::vector<std::string>(fields.begin() + 6,
                                  fields.begin() + 6 + static_cast<std::ptrdiff_t>(resultWords)));
  c.expected.flags = ParseFlags(fields.back());
  return c;
}

Outcome Run(const Case& c, const X87Engine& engine) {
  struct InTableNotation {
    int digits;
    Outcome operator()(const ExtendedResult& r) const { return {r.value.ToString(), r.flags}; }
    Outcome operator()(const Int64Result& r) const {
      return {HexDigits(static_cast<std::uint64_t>(r.value), 16), r.flags};
    }
    Outcome operator()(const StoreResult& r) const { return {HexDigits(r.bits, digits), r.flags}; }
    Outcome operator()(const ComparisonResult& r) const {
      return {std::string(NameOf(kComparisons, r.outcome)), r.flags};
    }
    Outcome operator()(const RemainderResult& r) const {
      return {RemainderText(r.value, r.quotient, r.incomplete), r.flags};
    }
    Outcome operator()(const ExtractResult& r) const {
      return {r.exponent.ToString() + ' ' + r.significand.ToString(), r.flags};
    }
    Outcome operator()(const ExamineResult& r) const {
      return {ClassText(r.kind, r.negative), r.flags};
    }
  };
  return Perform(c, engine, InTableNotation{FormOf(c.op).memoryDigits});
}

OutcomeBits RunForBits(const Case& c, const X87Engine& engine) {
  struct AsBits {
    OutcomeBits operator()(const ExtendedResult& r) const {
      return {{r.value.significand, r.value.signExponent, 0}, r.flags};
    }
    OutcomeBits operator()(const Int64Result& r) const {
      return {{static_cast<std::uint64_t>(r.value), 0, 0}, r.flags};
    }
    OutcomeBits operator()(const StoreResult& r) const { return {{r.bits, 0, 0}, r.flags}; }
    OutcomeBits operator()(const ComparisonResult& r) const {
      return {{static_cast<std::uint64_t>(r.outcome), 0, 0}, r.flags};
    }
    OutcomeBits operator()(const RemainderResult& r) const {
      return {{r.value.significand, r.value.signExponent, r.quotient | (r.incomplete ? 8U : 0U)},
              r.flags};
    }
    OutcomeBits operator()(const ExtractResult& r) const {
      return {
          {r.exponent.significand, r.significand.significand,
           static_cast<std::uint64_t>(r.exponent.signExponent) << 16 | r.significand.signExponent},
          r.flags};
    }
    OutcomeBits operator()(const ExamineResult& r) const {
      return {{static_cast<std::uint64_t>(r.kind), r.negative ? 1U : 0U, 0}, r.flags};
    }
  };
  return Perform(c, engine, AsBits{});
}

std::string FormatOperands(const Case& c) {
  const CaseForm form = FormOf(c.op);
  std::string line(OperationName(c.op));
  line += ' ';
  line += NameOf(kPrecisions, c.precision);
  line += ' ';
  line += NameOf(kRoundings, c.rounding);
  line += ' ';
  line += form.operands == 0 ? HexDigits(c.raw, form.memoryDigits) : c.a.ToString();
  line += ' ';
  line += form.operands == 2 ? c.b.ToString() : "-";
  return line;
}

std::string Format(const Case& c, const Outcome& outcome) {
  return FormatOperands(c) + " -> " + outcome.result + ' ' + outcome.flags.Letters();
}

}  // namespace conformance
