/*
 * Turns a finished Explanation into a report, as aligned text or as one JSON object, computing no
 * arithmetic of its own beyond formatting. Both renderers pass each recorded step through the same
 * helpers, Operands for what went in and Result for what came back, so bits and decimals read
 * alike in the two outputs. The text details the first run only and lists where other engines
 * depart from it, while the JSON writes out every run in full. The helpers keep no state between
 * calls, and the digit limit shortens decimals but leaves bit patterns whole.
 */
#include "explain/Render.h"

#include <cstdio>
#include <sstream>

#include "cli/JsonText.h"
#include "conformance/Operations.h"
#include "numeric/ArithmeticContext.h"
#include "numeric/Operations.h"
#include "probes/Low32.h"

namespace explain {
namespace {

using conformance::Op;
using explain::EngineStep;
using x87::Extended80;
using x87::X87Flag;
using x87::X87Flags;

// Upper-case hex padded with zeros to at least `digits` places; a wider value is not cut. Sixteen
// places hold any 64-bit value, so the buffer suffices for the widths of 4, 8 and 16 used here.
std::string Hex(std::uint64_t value, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

// Decimal::Of gives nothing for the top exponent field and for a nonzero exponent field without
// the integer bit; those cases get a name instead of digits.
std::string Exact(Extended80 x, int digits) {
  const auto decimal = explain::decimal::Decimal::Of(x);
  if (decimal) return decimal->ToString(digits);
  // The shift drops the explicit integer bit and leaves the fraction, which is zero for an
  // infinity. The answer counts only once the integer bit is known to be set, so the unsupported
  // encodings are sorted out before it is used.
  const bool nan = (x.significand << 1) != 0;
  if ((x.significand & Extended80::kIntegerBit) == 0) return "unsupported encoding";
  return nan ? "NaN" : (x.Negative() ? "-infinity" : "infinity");
}

// The order here is the order in which FlagNames lists the flags.
constexpr std::pair<X87Flag, const char*> kFlagNames[] = {
    {X87Flag::Invalid, "invalid"},        {X87Flag::Denormal, "denormal"},
    {X87Flag::ZeroDivide, "zero-divide"}, {X87Flag::Overflow, "overflow"},
    {X87Flag::Underflow, "underflow"},    {X87Flag::Precision, "inexact"},
};

// An empty set gives an empty string, so a caller that needs a word for it, as DescribeWord does
// with "none", must supply one.
std::string FlagNames(X87Flags flags) {
  std::string names;
  for (const auto& [flag, name] : kFlagNames)
    if (flags.Has(flag)) names += (names.empty() ? "" : ", ") + std::string(name);
  return names;
}

// "1332: 64-bit precision, round to nearest even; unmasked: invalid, zero-divide, overflow"
std::string DescribeWord(x87::ControlWord word) {
  // Both tables are indexed by the numeric value of the field in the control word, so their order
  // is fixed by the x87 encoding; precision value 1 is reserved there and shows as "?".
  static const char* const kRoundings[] = {"to nearest even", "down", "up", "toward zero"};
  static const char* const kPrecisions[] = {"24", "?", "53", "64"};
  // A set mask bit silences its exception, so the complement gives the unmasked ones. For 1332 the
  // low six bits are 32 hex, the complement 0D: invalid, zero-divide and overflow.
  const X87Flags unmasked = X87Flags::FromBits(~word.Masked().Bits() & X87Flags::kAll);
  return Hex(word.Bits(), 4) + ": " + kPrecisions[static_cast<int>(word.Precision())] +
         "-bit precision, round " + kRoundings[static_cast<int>(word.Rounding())] +
         "; unmasked: " + (unmasked.Bits() == 0 ? "none" : FlagNames(unmasked));
}

const char* ComparisonName(x87::Comparison c) {
  switch (c) {
    case x87::Comparison::Less:
      return "lt";
    case x87::Comparison::Equal:
      return "eq";
    case x87::Comparison::Greater:
      return "gt";
    case x87::Comparison::Unordered:
      // Unordered leaves the switch and shares the final return, which also covers a value outside
      // the enumeration.
      break;
  }
  return "un";
}

// The names stand in the order of Request::Kind and are indexed by it; a new kind needs its name
// at the same position. They also form the JSON "command" value.
const char* CommandName(Request::Kind kind) {
  static const char* const kNames[] = {"button1", "button2", "round", "trunc", "power"};
  return kNames[static_cast<int>(kind)];
}

// One operand or result: its bits and its exact decimal.
struct Shown {
  // Row label in the text and, for operands, the key in the JSON step object, so it must not clash
  // with "op", "word", "word_meaning", "result" or "flags".
  std::string role;
  // For a comparison this holds the outcome's short name, as there is no bit pattern to show.
  std::string bits;
  // Empty when there is no number; the text then leaves the column out, the JSON keeps an empty
  // string.
  std::string decimal;
};

std::vector<Shown> Operands(const EngineStep& step, int digits) {
  switch (step.op) {
    case Op::FromI32:
      // The raw bits were recorded zero-extended from 32 bits; the cast brings the sign back, so
      // FFFFFFFF reads as -1.
      return {
          {"int32", Hex(step.raw, 8), numeric::FormatInteger(static_cast<std::int32_t>(step.raw))}};
    case Op::FromF64:
      return {{"double", Hex(step.raw, 16), Exact(Extended80::FromDoubleBits(step.raw), digits)}};
    default:
      break;
  }
  std::vector<Shown> shown{{"a", step.a.ToString(), Exact(step.a, digits)}};
  // A one-operand step records a default b, which would look like a real operand if it were shown.
  if (conformance::Binary(step.op))
    shown.push_back({"b", step.b.ToString(), Exact(step.b, digits)});
  return shown;
}

Shown Result(const EngineStep& step, int digits) {
  // The integer is shown as 64-bit two's complement, so -1 gives sixteen F digits beside its
  // decimal.
  if (step.op == Op::Fist)
    return {"result", Hex(static_cast<std::uint64_t>(step.integer), 16),
            std::to_string(step.integer)};
  if (step.op == Op::Cmp) return {"result", ComparisonName(step.comparison), ""};
  return {"result", step.value.ToString(), Exact(step.value, digits)};
}

// What the control words the steps ran under are, in the program's terms:
// the unit keeps bit 6, reserved, at 1, so the loaded 1332 reads back as
// 1372; the truncations run under it with 0F00 OR-ed in. Each line names
// the program's word itself, so that it reads alone when the other is not
// shown (a truncation asked for by itself).
std::string DescribeWordsSeen(const std::vector<EngineStep>& steps) {
  constexpr std::uint16_t kReserved = 0x0040;
  const x87::ControlWord context = numeric::ArithmeticContext;
  bool standing = false, truncating = false;
  for (const EngineStep& step : steps) {
    // Clearing bit 6 lets a word match whether it was recorded as loaded or as read back: 1372 and
    // 1332 both compare as 1332. This relies on the program's own word having that bit clear.
    const std::uint16_t loaded = step.word.Bits() & ~kReserved;
    standing = standing || loaded == context.Bits();
    truncating = truncating || loaded == context.TruncationMode().Bits();
  }
  const std::string program = "the program's " + Hex(context.Bits(), 4);
  std::string text;
  if (standing)
    text += "  words  " + Hex(context.Bits() | kReserved, 4) + " is " + program +
            " as the unit reads it back: bit 6 is reserved and always reads as 1\n";
  // When both words were seen, this line is indented under the first and refers back to it; alone,
  // it carries the label and the note on bit 6 itself.
  if (truncating)
    text += std::string(standing ? "         " : "  words  ") +
            Hex(context.TruncationMode().Bits() | kReserved, 4) + " is " +
            (standing ? "that word" : program) +
            " with 0F00 OR-ed in (64-bit precision, toward zero)" +
            (standing ? "" : " as the unit reads it back (bit 6, reserved, reads as 1)") +
            ", under which each truncation runs; the word is restored after it\n";
  return text;
}

using cli::JsonText;

std::string DescribeInput(const Value& value, int digits) {
  switch (value.form) {
    case Value::Form::Bits:
      // The written text is itself the bit pattern here, so it is not repeated.
      return value.held.ToString() + " = " + Exact(value.held, digits);
    case Value::Form::Double:
      return value.written + " as a double: " + Hex(value.doubleBits, 16) + " = " +
             Exact(value.held, digits) + ", widened exactly to " + value.held.ToString();
    case Value::Form::Extended:
      break;
  }
  return value.written + " read into extended: " + value.held.ToString() + " = " +
         Exact(value.held, digits);
}

}  // namespace

std::string RenderText(const Explanation& e, int digits) {
  std::ostringstream out;
  const Request& r = e.request;
  out << CommandName(r.kind);
  if (r.value) out << ' ' << r.value->written;
  if (r.kind == Request::Kind::Round) out << ' ' << r.digit;
  if (r.kind == Request::Kind::Power) out << ' ' << r.exponent;
  out << "\n";
  if (r.value) out << "  value  " << DescribeInput(*r.value, digits) << "\n";
  // The explanation must hold at least one run, since front() on an empty vector is undefined. A
  // reference is kept, not a copy, because the comparison of engines below tells this run by its
  // address.
  const Run& run = e.runs.front();
  out << "  engine " << run.engine << "\n" << DescribeWordsSeen(run.steps) << "\n";
  int number = 0;
  for (const EngineStep& step : run.steps) {
    out << "  " << ++number << ". " << conformance::OperationName(step.op) << "  under "
        << DescribeWord(step.word) << "\n";
    std::vector<Shown> rows = Operands(step, digits);
    rows.push_back(Result(step, digits));
    for (const Shown& row : rows) {
      char label[16];
      // Seven columns match the hand-padded "flags" and "line" labels below, so bits, flags and
      // lines start in the same column.
      std::snprintf(label, sizeof label, "%-7s", row.role.c_str());
      out << "       " << label << row.bits << (row.decimal.empty() ? "" : "  " + row.decimal)
          << "\n";
    }
    out << "       flags  " << (step.flags.Bits() == 0 ? "-" : step.flags.Letters())
        << (step.flags.Has(X87Flag::Precision) ? "  (inexact: rounded here)" : "") << "\n";
    // In the two button sequences a stored integer becomes a window line, after passing through
    // probes::Low32; the result row above shows the full 64-bit integer.
    if (step.op == Op::Fist &&
        (r.kind == Request::Kind::Button1 || r.kind == Request::Kind::Button2))
      out << "       line   \"" << numeric::FormatInteger(probes::Low32(step.integer)) << "\"\n";
  }
  if (!run.failure.empty()) out << "\n  fails: " << run.failure << "\n";
  if (!run.lines.empty()) {
    out << "\n  lines the window shows:";
    for (const std::string& line : run.lines) out << " \"" << line << "\"";
    out << "\n";
    for (std::size_t i = 0; i < run.lines.size(); ++i) {
      // lineSteps must be as long as lines. Its entries count from 1 like the step numbers printed
      // above, which leaves 0 free to mark a constant.
      const std::size_t step = run.lineSteps[i];
      out << "    " << i + 1 << ". \"" << run.lines[i] << "\"  "
          << (step == 0 ? std::string("a constant of the sequence")
                        : "the integer of step " + std::to_string(step))
          << "\n";
    }
  }
  if (run.result)
    out << "\n  result  " << run.result->ToString() << " = " << Exact(*run.result, digits) << "\n";
  if (run.integer) out << "\n  result  " << *run.integer << "\n";
  if (e.check) {
    const auto against = [&](const ExactRounding& rounding, const std::string& what) {
      out << "  exact decimal rounding of " << what << ": " << rounding.expected.ToString(digits)
          << "\n";
      // Without a computed result there is nothing to compare, and `differs` is not consulted.
      // When it is true, `difference` must be set, because it is dereferenced unchecked.
      if (e.check->computed)
        out << (rounding.differs ? "    the computed result differs from it by "
                                 : "    the computed result is exactly that")
            << (rounding.differs ? rounding.difference->ToString(digits) : "") << "\n";
    };
    // The routine sees the value as held; what was typed may lie on the
    // other side of a half, as 1.005 does.
    if (e.check->held)
      against(*e.check->held, "the value it receives, " + e.check->held->value.ToString(digits));
    // For 1.005 at two decimals the typed value rounds to 1.01, while the nearest double lies just
    // below the half and rounds to 1. Showing both tells an error of the routine from one already
    // made when the value was stored.
    against(e.check->written, e.check->written.value.ToString(digits) +
                                  (e.check->held ? " as typed, which it never sees" : ""));
  }
  if (e.runs.size() > 1) {
    out << "\n  engines:";
    for (const Run& other : e.runs) out << ' ' << other.engine;
    out << (e.enginesAgree ? " -- every step the same, results and flags alike\n" : " -- DIFFER\n");
    for (const Run& other : e.runs) {
      if (&other == &run) continue;
      // Running to the longer of the two lists also reports steps that only one engine took.
      for (std::size_t i = 0; i < std::max(run.steps.size(), other.steps.size()); ++i) {
        // Equality covers every field of a step, operands and control word included, so a step may
        // be listed although its result and flags match: an earlier difference has then reached
        // its inputs.
        if (i < run.steps.size() && i < other.steps.size() && run.steps[i] == other.steps[i])
          continue;
        out << "  step " << i + 1 << " on " << other.engine << ": ";
        if (i < other.steps.size()) {
          const Shown result = Result(other.steps[i], digits);
          out << result.bits << " flags "
              << (other.steps[i].flags.Bits() == 0 ? "-" : other.steps[i].flags.Letters());
        } else {
          out << "not taken";
        }
        out << "\n";
      }
    }
  }
  return out.str();
}

// Optional parts are left out rather than written as null, so a reader must test for the key. Bits
// and decimals are strings, which keeps them clear of a parser's floating-point rounding.
std::string RenderJson(const Explanation& e, int digits) {
  std::ostringstream out;
  const Request& r = e.request;
  out << "{\"command\": " << JsonText(CommandName(r.kind));
  if (r.value) {
    out << ", \"value\": {\"written\": " << JsonText(r.value->written)
        << ", \"held\": " << JsonText(r.value->held.ToString())
        << ", \"decimal\": " << JsonText(Exact(r.value->held, digits));
    if (r.value->form == Value::Form::Double)
      out << ", \"double\": " << JsonText(Hex(r.value->doubleBits, 16));
    out << "}";
  }
  if (r.kind == Request::Kind::Round) out << ", \"digit\": " << r.digit;
  if (r.kind == Request::Kind::Power) out << ", \"exponent\": " << r.exponent;
  out << ", \"runs\": [";
  for (std::size_t k = 0; k < e.runs.size(); ++k) {
    const Run& run = e.runs[k];
    out << (k ? ", " : "") << "{\"engine\": " << JsonText(run.engine) << ", \"steps\": [";
    for (std::size_t i = 0; i < run.steps.size(); ++i) {
      const EngineStep& step = run.steps[i];
      out << (i ? ", " : "")
          << "{\"op\": " << JsonText(std::string(conformance::OperationName(step.op)))
          << ", \"word\": " << JsonText(Hex(step.word.Bits(), 4))
          << ", \"word_meaning\": " << JsonText(DescribeWord(step.word));
      // Each operand becomes a member named by its role, so the keys vary with the operation: "a"
      // and perhaps "b", or "int32" or "double" for those loads.
      for (const Shown& operand : Operands(step, digits))
        out << ", " << JsonText(operand.role) << ": {\"bits\": " << JsonText(operand.bits)
            << ", \"decimal\": " << JsonText(operand.decimal) << "}";
      const Shown result = Result(step, digits);
      out << ", \"result\": {\"bits\": " << JsonText(result.bits)
          << ", \"decimal\": " << JsonText(result.decimal)
          << "}, \"flags\": " << JsonText(step.flags.Bits() == 0 ? "-" : step.flags.Letters())
          << "}";
    }
    // "lines" and "line_steps" are parallel arrays, present even when empty; a step number counts
    // from 1 while the "steps" array is indexed from 0.
    out << "], \"lines\": [";
    for (std::size_t i = 0; i < run.lines.size(); ++i)
      out << (i ? ", " : "") << JsonText(run.lines[i]);
    out << "], \"line_steps\": [";
    for (std::size_t i = 0; i < run.lineSteps.size(); ++i)
      out << (i ? ", " : "") << run.lineSteps[i];
    out << "]";
    if (run.result)
      out << ", \"result\": {\"bits\": " << JsonText(run.result->ToString())
          << ", \"decimal\": " << JsonText(Exact(*run.result, digits)) << "}";
    if (run.integer) out << ", \"integer\": " << *run.integer;
    if (!run.failure.empty()) out << ", \"failure\": " << JsonText(run.failure);
    out << "}";
  }
  out << "], \"engines_agree\": " << (e.enginesAgree ? "true" : "false");
  if (e.check) {
    // The parameter r hides the request of the same name inside this lambda.
    const auto rounding = [&](const char* name, const char* valueName, const ExactRounding& r) {
      out << ", \"" << name << "\": {\"" << valueName
          << "\": " << JsonText(r.value.ToString(digits))
          << ", \"expected\": " << JsonText(r.expected.ToString(digits))
          << ", \"differs\": " << (r.differs ? "true" : "false");
      // Written whenever it is set, whatever `differs` says, unlike in the text.
      if (r.difference) out << ", \"difference\": " << JsonText(r.difference->ToString(digits));
      out << "}";
    };
    rounding("exact_rounding", "written", e.check->written);
    if (e.check->held) rounding("exact_rounding_of_held", "held", *e.check->held);
  }
  out << "}\n";
  return out.str();
}

}  // namespace explain
