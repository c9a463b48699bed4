/*
 * Reads table lines into cases, runs cases on an engine, and writes operands and outcomes back in
 * the table's notation. ParseCase splits a line into fields and looks up the operation first,
 * since its form fixes how many operands and result words follow; ParseResult then turns the
 * result into bits and, on request, text. Run and RunForBits each give Perform a visitor with one
 * overload per result type, the first making text and the second bits. The word layouts in
 * ParseResult and RunForBits must stay the same, because expected and actual bits are compared
 * word by word.
 */
#include "conformance/Case.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <vector>

#include "conformance/ControlLists.h"
#include "conformance/EchoedText.h"
#include "conformance/HexText.h"

namespace conformance {
namespace {

// Read in both directions: Lookup turns a table's word into the value and NameOf turns the value
// back into the word, so a changed spelling changes parsing and output together.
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

// Matches the whole word exactly, case included. A word not in the table ends in a
// CaseSyntaxError, with `what` saying which kind of word was expected.
template <class T, std::size_t N>
T Lookup(const std::array<std::pair<std::string_view, T>, N>& table, std::string_view word,
         const char* what) {
  for (const auto& [text, value] : table)
    if (text == word) return value;
  throw CaseSyntaxError(std::string("unknown ") + what + " " + Quoted(word));
}

// A letter's index in kLetters is its bit number, so "zp" sets bits 2 and 5, which is 0x24. The
// `^` is taken off the end first, since it is C1 and not one of those bits.
CaseFlags ParseFlags(std::string_view text) {
  const bool c1 = !text.empty() && text.back() == '^';
  if (c1) text.remove_suffix(1);
  // No flags can be written as `-`, and with C1 as `^` or `-^`; all three end here, before the
  // letter loop, which would refuse the dash.
  if (text == "-" || (c1 && text.empty())) return {X87Flags(), c1};
  static constexpr std::string_view kLetters = "idzoup";
  unsigned bits = 0;
  std::size_t from = 0;
  for (const char letter : text) {
    const auto at = kLetters.find(letter, from);
    // The search starts after the previous letter's place, which enforces both order and no
    // repeats: in "zi", z is found at 2, so i is sought from 3 on and not found.
    if (at == std::string_view::npos)
      throw CaseSyntaxError("flags " + Quoted(std::string(text) + (c1 ? "^" : "")) +
                            " are not letters of idzoup in order, then ^ for C1");
    bits |= 1U << at;
    from = at + 1;
  }
  return {X87Flags::FromBits(bits), c1};
}

// "q=N c2=B" after the remainder itself.
std::string RemainderText(Extended80 value, unsigned quotient, bool incomplete) {
  return value.ToString() + " q=" + std::to_string(quotient) + " c2=" + (incomplete ? "1" : "0");
}

// "c2=B" after a trigonometric result, or its two.
std::string ReducedText(Extended80 value, bool outOfRange) {
  return value.ToString() + (outOfRange ? " c2=1" : " c2=0");
}
std::string ReducedPairText(Extended80 sine, Extended80 cosine, bool outOfRange) {
  return sine.ToString() + ' ' + ReducedText(cosine, outOfRange);
}

bool ParseC2(std::string_view word) {
  if (word != "c2=0" && word != "c2=1")
    throw CaseSyntaxError("out-of-range bit " + Quoted(word) + " is not c2=0 or c2=1");
  return word == "c2=1";
}

std::string ClassText(ValueClass kind, bool negative) {
  return (negative ? "-" : "+") + std::string(NameOf(kClasses, kind));
}

// ParseCase adds this to the seven fields other than the result (OP PC RC A B -> FLAGS), so an
// extract's line has 9 fields and a remainder's 10. A new form with more than one word needs its
// case here.
int ResultWords(ResultForm form) {
  switch (form) {
    case ResultForm::Remainder:
      return 3;
    case ResultForm::Extract:
    case ResultForm::Reduced:
      return 2;
    case ResultForm::ReducedPair:
      return 3;
    default:
      return 1;
  }
}

// fsincos's two values and C2 in three words: the significands, then both
// sign-exponent fields and C2.
OutcomeBits PairBits(Extended80 sine, Extended80 cosine, bool outOfRange) {
  OutcomeBits bits;
  bits.words[0] = sine.significand;
  bits.words[1] = cosine.significand;
  // The sine's field goes in bits 16 to 31, the cosine's in bits 0 to 15 and C2 in bit 32. With
  // 3FFF for the sine, 4001 for the cosine and C2 set, the word is 0x13FFF4001.
  bits.words[2] = static_cast<std::uint64_t>(sine.signExponent) << 16 | cosine.signExponent |
                  (outOfRange ? 1ULL << 32 : 0U);
  return bits;
}

// The result words of a case as the bits RunForBits gives, and, when
// `text` is given, in their one spelling; or a CaseSyntaxError.
OutcomeBits ParseResult(const Case& c, const std::string_view* words, std::string* text) {
  // `words` must hold as many entries as ResultWords gives for the form; nothing here checks that,
  // ParseCase does so before the call. Words of `bits` that a form does not use stay zero, as they
  // do in RunForBits.
  const CaseForm form = FormOf(c.op);
  OutcomeBits bits;
  switch (form.result) {
    case ResultForm::Extended: {
      const Extended80 value = ParseExtended(words[0], "result");
      if (text != nullptr) *text = value.ToString();
      bits.words[0] = value.significand;
      bits.words[1] = value.signExponent;
      return bits;
    }
    case ResultForm::Memory: {
      bits.words[0] = ParseHex(words[0], static_cast<std::size_t>(form.memoryDigits), "result");
      // The text is rebuilt from the parsed value with the call that Run uses for a store, so
      // comparing texts does not depend on how the table spelled it.
      if (text != nullptr) *text = HexDigits(bits.words[0], form.memoryDigits);
      return bits;
    }
    case ResultForm::Comparison: {
      const Comparison outcome = Lookup(kComparisons, words[0], "comparison");
      if (text != nullptr) *text = std::string(NameOf(kComparisons, outcome));
      bits.words[0] = static_cast<std::uint64_t>(outcome);
      return bits;
    }
    case ResultForm::Remainder: {
      const Extended80 value = ParseExtended(words[0], "remainder");
      // Exactly one digit from 0 to 7 is accepted, which lets the quotient fit in three bits of
      // the packed word below.
      const bool quotientOk = words[1].size() == 3 && words[1].substr(0, 2) == "q=" &&
                              words[1][2] >= '0' && words[1][2] <= '7';
      if (!quotientOk) throw CaseSyntaxError("quotient " + Quoted(words[1]) + " is not q=0 to q=7");
      if (words[2] != "c2=0" && words[2] != "c2=1")
        throw CaseSyntaxError("incomplete bit " + Quoted(words[2]) + " is not c2=0 or c2=1");
      const auto quotient = static_cast<unsigned>(words[1][2] - '0');
      const bool incomplete = words[2] == "c2=1";
      if (text != nullptr) *text = RemainderText(value, quotient, incomplete);
      bits.words[0] = value.significand;
      bits.words[1] = value.signExponent;
      // The quotient fills bits 0 to 2 and C2 is bit 3: "q=5 c2=1" gives 5 | 8 = 13.
      bits.words[2] = quotient | (incomplete ? 8U : 0U);
      return bits;
    }
    case ResultForm::Extract: {
      const Extended80 exponent = ParseExtended(words[0], "exponent");
      const Extended80 significand = ParseExtended(words[1], "significand");
      if (text != nullptr) *text = exponent.ToString() + ' ' + significand.ToString();
      bits.words[0] = exponent.significand;
      bits.words[1] = significand.significand;
      // The exponent's sign-exponent field is the upper half: 4001 for the exponent and 3FFF for
      // the significand pack to 0x40013FFF.
      bits.words[2] =
          static_cast<std::uint64_t>(exponent.signExponent) << 16 | significand.signExponent;
      return bits;
    }
    case ResultForm::Reduced: {
      const Extended80 value = ParseExtended(words[0], "result");
      const bool outOfRange = ParseC2(words[1]);
      if (text != nullptr) *text = ReducedText(value, outOfRange);
      bits.words[0] = value.significand;
      bits.words[1] = value.signExponent;
      bits.words[2] = outOfRange ? 1U : 0U;
      return bits;
    }
    case ResultForm::ReducedPair: {
      const Extended80 sine = ParseExtended(words[0], "sine");
      const Extended80 cosine = ParseExtended(words[1], "cosine");
      const bool outOfRange = ParseC2(words[2]);
      if (text != nullptr) *text = ReducedPairText(sine, cosine, outOfRange);
      return PairBits(sine, cosine, outOfRange);
    }
    case ResultForm::Class:
      break;
  }
  // Only the Class form gets here. The sign is split off and kept in a word of its own, so "-zero"
  // gives Zero in words[0] and 1 in words[1]; a sign with no name after it fails in Lookup.
  const std::string_view word = words[0];
  if (word.empty() || (word[0] != '+' && word[0] != '-'))
    throw CaseSyntaxError("class " + Quoted(word) + " does not start with its sign, + or -");
  const ValueClass kind = Lookup(kClasses, word.substr(1), "class");
  if (text != nullptr) *text = ClassText(kind, word[0] == '-');
  bits.words[0] = static_cast<std::uint64_t>(kind);
  bits.words[1] = word[0] == '-' ? 1U : 0U;
  return bits;
}

}  // namespace

// The reverse of ParseFlags. C1 with no other flag is written as a bare `^`, so that spelling must
// remain one that ParseFlags accepts.
std::string CaseFlags::Letters() const {
  if (!c1) return flags.Letters();
  return flags.None() ? "^" : flags.Letters() + '^';
}

ControlWord Case::Word() const {
  return ControlWord::Compose({X87Flags::FromBits(X87Flags::kAll), precision, rounding, true});
}

// The bits of the expected result are filled in either way; its text is filled only for
// CaseText::Kept and is otherwise left empty, which saves building strings. The checks run from
// the line's shape to its words, so that the error names the most basic fault.
std::optional<Case> ParseCase(std::string_view line, CaseText text) {
  // The cut is made before the fields are split, so a `#` ends the line wherever it stands, even
  // in the middle of a word.
  const auto comment = line.find('#');
  if (comment != std::string_view::npos) line = line.substr(0, comment);
  // The fields as views of the line: no copies on the way.
  constexpr std::size_t kMaxFields = 11;
  std::string_view fields[kMaxFields];
  std::size_t count = 0;
  const auto space = [](char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f';
  };
  for (std::size_t at = 0, size = line.size();;) {
    while (at < size && space(line[at])) ++at;
    if (at == size) break;
    std::size_t end = at;
    while (end < size && !space(line[end])) ++end;
    // The longest valid line has 10 fields, so the array has one to spare. A twelfth field is not
    // stored; it only raises the count to 12, which the message below reports as "more".
    if (count == kMaxFields) {
      ++count;  // too many for any case: said below
      break;
    }
    fields[count++] = line.substr(at, end - at);
    at = end;
  }
  if (count == 0) return std::nullopt;
  // Without this check the mark would be taken as part of the operation's name, and the error
  // would name an unknown operation that looks correctly spelled.
  if (fields[0].starts_with("\xEF\xBB\xBF"))
    throw CaseSyntaxError("a byte-order mark, which only the first line of a table may start with");
  // Eight is the least that any operation needs. Testing it before the lookup means a cut-off line
  // is reported by its length, not by its first word.
  if (count < 8)
    throw CaseSyntaxError("expected 8 fields (OP PC RC A B -> RESULT FLAGS), found " +
                          std::to_string(count));

  Case c{};
  c.op = Lookup(kOperations, fields[0], "operation");
  const CaseForm form = FormOf(c.op);
  const auto resultWords = static_cast<std::size_t>(ResultWords(form.result));
  // Only an exact count makes the fixed positions below hold: the arrow at 5, the result from 6
  // and the flags last.
  if (count != 7 + resultWords)
    throw CaseSyntaxError("expected " + std::to_string(7 + resultWords) + " fields for " +
                          std::string(fields[0]) + ", found " +
                          (count > kMaxFields ? "more" : std::to_string(count)));
  if (fields[5] != "->")
    throw CaseSyntaxError("expected '->' before the result, found " + Quoted(fields[5]));
  c.precision = Lookup(kPrecisions, fields[1], "precision");
  c.rounding = Lookup(kRoundings, fields[2], "rounding");
  // An operation with no register operands is a load: field A holds its memory operand as hex of
  // the form's width, and goes to `raw` instead of `a`.
  if (form.operands == 0) {
    c.raw = ParseHex(fields[3], static_cast<std::size_t>(form.memoryDigits), "operand");
  } else {
    c.a = ParseExtended(fields[3], "operand A");
  }
  if (form.operands == 2) {
    c.b = ParseExtended(fields[4], "operand B");
  } else if (fields[4] != "-") {
    // The dash keeps the arrow and the result at the same positions for every operation, so B may
    // not simply be left out.
    throw CaseSyntaxError("a one-operand case has '-' for B, not " + Quoted(fields[4]));
  }
  c.expectedBits =
      ParseResult(c, fields + 6, text == CaseText::Kept ? &c.expected.result : nullptr);
  c.expected.flags = ParseFlags(fields[count - 1]);
  // The flags are part of OutcomeBits, so they are copied here; ParseResult sees only the result
  // words and leaves them unset.
  c.expectedBits.flags = c.expected.flags;
  c.checksC1 = c.expected.flags.c1;
  return c;
}

// The visitor must have an overload for each result type that Perform can pass. Results that carry
// roundedUp hand it on as C1; comparison, remainder, extract and examine results pass their flags
// alone. `digits` matters only for a StoreResult, whose width depends on the operation.
Outcome Run(const Case& c, const X87Engine& engine) {
  struct InTableNotation {
    int digits;
    Outcome operator()(const ExtendedResult& r) const {
      return {r.value().ToString(), {r.flags, r.roundedUp}};
    }
    Outcome operator()(const Int64Result& r) const {
      // An Int64Result is written in 16 digits as two's complement, so -1 comes out as sixteen F
      // digits.
      return {HexDigits(static_cast<std::uint64_t>(r.value), 16), {r.flags, r.roundedUp}};
    }
    Outcome operator()(const StoreResult& r) const {
      return {HexDigits(r.bits, digits), {r.flags, r.roundedUp}};
    }
    Outcome operator()(const ComparisonResult& r) const {
      return {std::string(NameOf(kComparisons, r.outcome)), r.flags};
    }
    Outcome operator()(const RemainderResult& r) const {
      return {RemainderText(r.value(), r.quotient, r.incomplete), r.flags};
    }
    Outcome operator()(const ExtractResult& r) const {
      return {r.exponent.ToString() + ' ' + r.significand.ToString(), r.flags};
    }
    Outcome operator()(const ExamineResult& r) const {
      return {ClassText(r.kind, r.negative), r.flags};
    }
    Outcome operator()(const ReducedResult& r) const {
      return {ReducedText(r.value(), r.outOfRange), {r.flags, r.roundedUp}};
    }
    Outcome operator()(const ReducedPairResult& r) const {
      return {ReducedPairText(r.sine, r.cosine, r.outOfRange), {r.flags, r.roundedUp}};
    }
  };
  return Perform(c, engine, InTableNotation{FormOf(c.op).memoryDigits});
}

// Builds no strings, which suits comparing many cases. Each overload has to fill the words as
// ParseResult does for the same form, with zeros in those it does not use, since equality looks at
// all three.
OutcomeBits RunForBits(const Case& c, const X87Engine& engine) {
  struct AsBits {
    OutcomeBits operator()(const ExtendedResult& r) const {
      return {{r.value().significand, r.value().signExponent, 0}, {r.flags, r.roundedUp}};
    }
    OutcomeBits operator()(const Int64Result& r) const {
      return {{static_cast<std::uint64_t>(r.value), 0, 0}, {r.flags, r.roundedUp}};
    }
    OutcomeBits operator()(const StoreResult& r) const {
      return {{r.bits, 0, 0}, {r.flags, r.roundedUp}};
    }
    OutcomeBits operator()(const ComparisonResult& r) const {
      return {{static_cast<std::uint64_t>(r.outcome), 0, 0}, r.flags};
    }
    OutcomeBits operator()(const RemainderResult& r) const {
      return {
          {r.value().significand, r.value().signExponent, r.quotient | (r.incomplete ? 8U : 0U)},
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
    OutcomeBits operator()(const ReducedResult& r) const {
      return {{r.value().significand, r.value().signExponent, r.outOfRange ? 1U : 0U},
              {r.flags, r.roundedUp}};
    }
    OutcomeBits operator()(const ReducedPairResult& r) const {
      OutcomeBits bits = PairBits(r.sine, r.cosine, r.outOfRange);
      // PairBits is shared with ParseResult and sets only the words, so the flags are added here.
      bits.flags = {r.flags, r.roundedUp};
      return bits;
    }
  };
  return Perform(c, engine, AsBits{});
}

// Writes the first five fields as ParseCase expects them: `raw` in the form's digits for a load,
// and `-` where there is no B.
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
