/*
 * Reads, writes, runs and compares whole-unit cases in their text form. ParseStateCase splits a
 * line into fields and reads the state before, then the state after on top of it, so that "=" can
 * keep a value; FormatStateCase writes the same fields back through SideText. Run goes through the
 * plain bits of StateBits and returns a case again, whose state after StateDifferences compares
 * field by field with the expected one. Side, SideText and kStateFields share one field order, and
 * the index arithmetic here rests on it.
 */
#include "conformance/StateCase.h"

#include <cstdio>
#include <iterator>

#include "conformance/Case.h"
#include "conformance/EchoedText.h"
#include "conformance/Expectations.h"
#include "conformance/HexText.h"
#include "conformance/StateBits.h"
#include "conformance/StateFields.h"
#include "conformance/UnitInstructionEngine.h"
#if defined(X87_HOST_UNIT)
#include "x87/x87_host_unit.h"
#endif

namespace conformance {
namespace {

constexpr std::string_view kKeyword = "unit";
// The keyword, INSN and the 14 fields of a side make 16; RESULT and another 14 make 15. With "->"
// between them a full line has 32.
constexpr std::size_t kBeforeFields = 16, kAfterFields = 15;

// The views point into `line`, whose characters must outlive them. Everything from '#' on is
// dropped before splitting.
std::vector<std::string_view> Fields(std::string_view line) {
  const auto comment = line.find('#');
  if (comment != std::string_view::npos) line = line.substr(0, comment);
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    // Blanks at the end of the line leave `end` equal to `at`, which must not become an empty
    // field.
    if (end > at) fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

std::uint16_t Word(std::string_view text, const std::string& what) {
  return static_cast<std::uint16_t>(ParseHex(text, 4, what));
}

x87_f80 Register(std::string_view text, const std::string& what) {
  const x87::Extended80 x = ParseExtended(text, what);
  return {x.significand, x.signExponent};
}

std::vector<std::uint8_t> Bytes(std::string_view text, int count, const std::string& what) {
  // An instruction without an operand must say "-" outright, so bytes given to it by mistake are
  // refused rather than ignored.
  if (count == 0) {
    if (text != "-")
      throw CaseSyntaxError(what + " " + Quoted(text) + ": the instruction has none, '-'");
    return {};
  }
  if (text.size() != static_cast<std::size_t>(2 * count))
    throw CaseSyntaxError(what + " has " + std::to_string(text.size() / 2) +
                          " bytes, the operand " + std::to_string(count));
  std::vector<std::uint8_t> bytes;
  // Two digits a byte, lowest address first: "3412" gives 0x34, then 0x12.
  for (int i = 0; i < count; ++i)
    bytes.push_back(static_cast<std::uint8_t>(
        ParseHex(text.substr(2 * static_cast<std::size_t>(i), 2), 2, what)));
  return bytes;
}

// One side's fields from `fields`: MEM EFLAGS CW SW TW FOP R0..R7, each
// "=" taken from `same` where it is given.
UnitSide Side(const std::string_view* fields, int memoryBytes, const UnitSide* same,
              const char* side) {
  // Starting from a copy of `same` means that a field of "=" needs no work: it is just not
  // overwritten. Without `same`, "=" has no special meaning and goes to the field's parser like
  // other text.
  UnitSide s = same != nullptr ? *same : UnitSide{};
  const auto given = [&](std::string_view f) { return same == nullptr || f != "="; };
  const std::string where = std::string(" ") + side;
  if (given(fields[0])) s.memory = Bytes(fields[0], memoryBytes, "memory" + where);
  if (given(fields[1]))
    s.eflags = static_cast<std::uint32_t>(ParseHex(fields[1], 4, "EFLAGS" + where));
  if (given(fields[2])) s.state.control = Word(fields[2], "CW" + where);
  if (given(fields[3])) s.state.status = Word(fields[3], "SW" + where);
  if (given(fields[4])) s.state.tag = Word(fields[4], "TW" + where);
  if (given(fields[5])) {
    s.state.last_opcode = Word(fields[5], "FOP" + where);
    // Four hex digits can hold 16 bits but FOP has 11, so 07FF is the highest value taken and 0800
    // is refused.
    if (s.state.last_opcode > 0x7FF)
      throw CaseSyntaxError("FOP" + where + " " + Quoted(fields[5]) + " is more than 11 bits");
  }
  for (int r = 0; r < 8; ++r)
    if (given(fields[6 + r]))
      s.state.registers[r] = Register(fields[6 + r], "R" + std::to_string(r) + where);
  return s;
}

std::string RegisterText(const x87_f80& r) {
  return x87::Extended80::FromBits(r.sign_exponent, r.significand).ToString();
}

std::string MemoryText(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return "-";
  std::string text;
  for (const std::uint8_t b : bytes) text += HexDigits(b, 2);
  return text;
}

bool SameRegister(const x87_f80& a, const x87_f80& b) {
  return a.significand == b.significand && a.sign_exponent == b.sign_exponent;
}

// The fields of a side in order, as text; "=" where `same` has them alike.
std::vector<std::string> SideText(const UnitSide& s, const UnitSide* same) {
  const auto text = [&](bool alike, std::string value) { return alike ? std::string("=") : value; };
  std::vector<std::string> out;
  // The order of these pushes must stay the one Side reads, and that of kStateFields after
  // "result", since StateDifferences pairs texts with names by index.
  out.push_back(text(same != nullptr && same->memory == s.memory, MemoryText(s.memory)));
  out.push_back(text(same != nullptr && same->eflags == s.eflags, HexDigits(s.eflags, 4)));
  out.push_back(text(same != nullptr && same->state.control == s.state.control,
                     HexDigits(s.state.control, 4)));
  out.push_back(
      text(same != nullptr && same->state.status == s.state.status, HexDigits(s.state.status, 4)));
  out.push_back(text(same != nullptr && same->state.tag == s.state.tag, HexDigits(s.state.tag, 4)));
  out.push_back(text(same != nullptr && same->state.last_opcode == s.state.last_opcode,
                     HexDigits(s.state.last_opcode, 4)));
  for (int r = 0; r < 8; ++r)
    out.push_back(
        text(same != nullptr && SameRegister(same->state.registers[r], s.state.registers[r]),
             RegisterText(s.state.registers[r])));
  return out;
}

// As x87_execute returns them, by number; a runner's own calls never give
// bad-argument, but a unit under test might, and none of a table's cases
// expects it.
constexpr const char* kResults[] = {"ok", "fault", "unsupported", "bad-argument", "undefined"};
// The index of "bad-argument" in kResults. ParseStateCase passes over it, so a line cannot expect
// it, yet ResultName can still print it.
constexpr int kBadArgument = 3;

}  // namespace

// The keyword must be followed by a blank, a tab or the end of the line, so a longer word such as
// "units" does not count.
bool IsStateCase(std::string_view line) {
  const auto start = line.find_first_not_of(" \t");
  return start != std::string_view::npos && line.substr(start, kKeyword.size()) == kKeyword &&
         (line.size() == start + kKeyword.size() || line[start + kKeyword.size()] == ' ' ||
          line[start + kKeyword.size()] == '\t');
}

std::vector<std::string> SideFields(const UnitSide& side) { return SideText(side, nullptr); }

std::string InstructionText(std::uint16_t opcode) {
  // Puts back the five high bits that the 11-bit opcode leaves out: 0x6C1 gives 0xD8 | 6 = DE,
  // then C1, hence "DEC1".
  return HexDigits(0xD8U | (opcode >> 8), 2) + HexDigits(opcode & 0xFFU, 2);
}

std::string_view ResultName(int result) {
  // A unit under test may return any number, so the range is checked before indexing.
  return result >= 0 && result < static_cast<int>(std::size(kResults)) ? kResults[result]
                                                                       : "no such result";
}

int OperandBytes(std::uint16_t opcode) {
  return x87_instruction(static_cast<std::uint16_t>(opcode & 0x7FFU))->memory_bytes;
}

StateCase ParseStateCase(std::string_view line) {
  const std::vector<std::string_view> f = Fields(line);
  // The count is settled first, as the fixed indices below rely on it. The keyword itself is not
  // checked here; IsStateCase tells whether a line has it.
  if (f.size() != kBeforeFields + 1 + kAfterFields && f.size() != kBeforeFields)
    throw CaseSyntaxError(
        "expected " + std::to_string(kBeforeFields + 1 + kAfterFields) +
        " fields for unit (unit INSN MEM EFLAGS CW SW TW FOP R0..R7 -> RESULT MEM "
        "EFLAGS CW SW TW FOP R0..R7), or " +
        std::to_string(kBeforeFields) + " for the state before alone (for --complete), found " +
        std::to_string(f.size()));
  if (f.size() > kBeforeFields && f[kBeforeFields] != "->")
    throw CaseSyntaxError("expected '->' after R7, found " + Quoted(f[kBeforeFields]));
  StateCase c;
  const auto insn = static_cast<unsigned>(ParseHex(f[1], 4, "instruction"));
  if ((insn >> 8) < 0xD8 || (insn >> 8) > 0xDF)
    throw CaseSyntaxError("instruction " + Quoted(f[1]) + " does not start D8 to DF");
  // Keeps the low three bits of the first byte above the second: DEC1 becomes 6 << 8 | 0xC1 =
  // 0x6C1.
  c.opcode = static_cast<std::uint16_t>(((insn >> 8) & 7U) << 8 | (insn & 0xFFU));
  const int bytes = OperandBytes(c.opcode);
  // The state before has to be complete before the state after is read, which takes its "=" fields
  // from it. The operand's size comes from the opcode, so that is decoded earlier still.
  c.before = Side(f.data() + 2, bytes, nullptr, "before");
  if (f.size() == kBeforeFields) {
    // `after` is only a placeholder here; `expected` being false is what makes FormatStateCase
    // stop after R7.
    c.after = c.before;
    c.expected = false;
    return c;
  }
  const std::string_view result = f[kBeforeFields + 1];
  // -1 marks a name not found, since 0 is "ok".
  c.result = -1;
  for (int i = 0; i < static_cast<int>(std::size(kResults)); ++i)
    if (i != kBadArgument && result == kResults[i]) c.result = i;
  if (c.result < 0)
    throw CaseSyntaxError("result " + Quoted(result) +
                          " is not ok, fault, undefined or unsupported");
  c.after = Side(f.data() + kBeforeFields + 2, bytes, &c.before, "after");
  return c;
}

std::string FormatStateCase(const StateCase& c) {
  std::string line(kKeyword);
  line += ' ' + InstructionText(c.opcode);
  for (const std::string& field : SideText(c.before, nullptr)) line += ' ' + field;
  if (!c.expected) return line;
  line += " -> ";
  line += ResultName(c.result);
  // Without a memory operand, MEM is "-" before and "=" after, because two empty operands are
  // alike; Side reads that back as empty.
  for (const std::string& field : SideText(c.after, &c.before)) line += ' ' + field;
  return line;
}

// An engine that runs by instruction gives its own unit; others are told by name. The lambdas
// capture nothing, which lets them convert to the plain function pointer. "hardware" yields
// nullptr unless X87_HOST_UNIT is defined.
UnitExecute UnitOf(const x87::X87Engine& engine) {
  if (const auto* byInstruction = dynamic_cast<const UnitInstructionEngine*>(&engine))
    return byInstruction->Unit();
  if (engine.Name() == "model")
    return [](x87_state* s, std::uint16_t op, void* m, std::uint32_t* f) {
      return x87_execute(s, op, m, f);
    };
#if defined(X87_HOST_UNIT)
  if (engine.Name() == "hardware")
    return [](x87_state* s, std::uint16_t op, void* m, std::uint32_t* f) {
      return x87_hw_execute(s, op, m, f);
    };
#endif
  return nullptr;
}

StateCase Run(const StateCase& c, UnitExecute unit) {
  // WithOutcome keeps the state before, replaces the result and state after, and sets `expected`,
  // so a line of the state before alone comes back complete. The operand must fit the 128 bytes
  // BitsOf copies it into.
  return WithOutcome(c, RunBits(BitsOf(c), unit));
}

std::vector<FieldDifference> StateDifferences(const StateCase& expected, const StateCase& got) {
  std::vector<FieldDifference> differs;
  if (expected.result != got.result)
    differs.push_back({"result", std::string(ResultName(expected.result)),
                       std::string(ResultName(got.result)), std::string(ResultName(got.result)),
                       0});
  // Both sides are written in full, without "=", so that equal texts mean equal values.
  const std::vector<std::string> a = SideText(expected.after, nullptr),
                                 b = SideText(got.after, nullptr);
  // In the order of fields 1 to 4 of a side, hence the i - 1 below. SW, for example, is a[3],
  // kStateFields[4] and words[...][2].
  const std::uint32_t words[2][4] = {
      {expected.after.eflags, expected.after.state.control, expected.after.state.status,
       expected.after.state.tag},
      {got.after.eflags, got.after.state.control, got.after.state.status, got.after.state.tag}};
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::string_view field = kStateFields[i + 1];
    FieldDifference d{std::string(field), a[i], b[i], "*", 0};
    if (DetailKindOf(field) == DetailKind::Parts) {
      // Words are judged by their parts, not their text: EFLAGS 0246 and 0046 read differently,
      // but bit 0x0200 belongs to no part, so the field is skipped. Agrees must follow the same
      // rule, through CountedBits.
      d.parts = DifferingParts(field, words[0][i - 1], words[1][i - 1]);
      if (d.parts == 0) continue;  // EFLAGS other than the arithmetic flags
      d.detail = PartNames(field, d.parts);
    } else if (a[i] == b[i]) {
      continue;
    } else if (DetailKindOf(field) == DetailKind::Register) {
      d.detail = ResultDifference(a[i], b[i]);
    }
    differs.push_back(std::move(d));
  }
  return differs;
}

std::string StateDifference(const StateCase& expected, const StateCase& got) {
  std::string text;
  for (const FieldDifference& d : StateDifferences(expected, got))
    text += (text.empty() ? "" : ", ") + d.field + " " + d.got;
  return text;
}

}  // namespace conformance
