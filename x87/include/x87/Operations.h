#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace x87 {

// The engine operations that case tables, the differential test, the
// generator and the benchmarks cover, by the names the tables give them; the
// one list of them.
enum class Op {
  Add,
  Sub,
  Mul,
  Div,
  Rint,
  Fist,
  FromI32,
  FromF64,
  Cmp,
  Sqrt,
  ToF32,
  ToF64,
  FromF32,
  FromI16,
  FromI64,
  Fist16,
  Fist32,
  Fisttp16,
  Fisttp32,
  Fisttp64,
  Ucom,
  Prem,
  Prem1,
  Scale,
  Xtract,
  Abs,
  Chs,
  Xam,
};

inline constexpr std::array<std::pair<std::string_view, Op>, 28> kOperations = {{
    {"add", Op::Add},           {"sub", Op::Sub},           {"mul", Op::Mul},
    {"div", Op::Div},           {"rint", Op::Rint},         {"fist", Op::Fist},
    {"fromi32", Op::FromI32},   {"fromf64", Op::FromF64},   {"cmp", Op::Cmp},
    {"sqrt", Op::Sqrt},         {"tof32", Op::ToF32},       {"tof64", Op::ToF64},
    {"fromf32", Op::FromF32},   {"fromi16", Op::FromI16},   {"fromi64", Op::FromI64},
    {"fist16", Op::Fist16},     {"fist32", Op::Fist32},     {"fisttp16", Op::Fisttp16},
    {"fisttp32", Op::Fisttp32}, {"fisttp64", Op::Fisttp64}, {"ucom", Op::Ucom},
    {"prem", Op::Prem},         {"prem1", Op::Prem1},       {"scale", Op::Scale},
    {"xtract", Op::Xtract},     {"abs", Op::Abs},           {"chs", Op::Chs},
    {"xam", Op::Xam},
}};

constexpr std::string_view OperationName(Op op) {
  for (const auto& [name, entry] : kOperations)
    if (entry == op) return name;
  return "?";
}

// How a case writes an operation's result: an extended value, the bits a
// store writes, a comparison, a remainder with its quotient bits, the two
// results of an extract, or the class examine reports.
enum class ResultForm { Extended, Memory, Comparison, Remainder, Extract, Class };

struct CaseForm {
  int operands;      // extended operands: 1 or 2, or 0 for a load from memory
  int memoryDigits;  // hex digits of a load's memory operand or a store's result
  ResultForm result;
};

constexpr CaseForm FormOf(Op op) {
  switch (op) {
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
    case Op::Scale:
      return {2, 0, ResultForm::Extended};
    case Op::Cmp:
    case Op::Ucom:
      return {2, 0, ResultForm::Comparison};
    case Op::Prem:
    case Op::Prem1:
      return {2, 0, ResultForm::Remainder};
    case Op::Rint:
    case Op::Sqrt:
    case Op::Abs:
    case Op::Chs:
      return {1, 0, ResultForm::Extended};
    case Op::Xtract:
      return {1, 0, ResultForm::Extract};
    case Op::Xam:
      return {1, 0, ResultForm::Class};
    case Op::Fist16:
    case Op::Fisttp16:
      return {1, 4, ResultForm::Memory};
    case Op::ToF32:
    case Op::Fist32:
    case Op::Fisttp32:
      return {1, 8, ResultForm::Memory};
    case Op::Fist:
    case Op::ToF64:
    case Op::Fisttp64:
      return {1, 16, ResultForm::Memory};
    case Op::FromI16:
      return {0, 4, ResultForm::Extended};
    case Op::FromI32:
    case Op::FromF32:
      return {0, 8, ResultForm::Extended};
    case Op::FromI64:
    case Op::FromF64:
      break;
  }
  return {0, 16, ResultForm::Extended};
}

constexpr bool Binary(Op op) { return FormOf(op).operands == 2; }

}  // namespace x87
