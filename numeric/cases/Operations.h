#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace numeric::cases {

// The engine operations that case tables, the differential test, the
// generator and the benchmarks cover, by the names the tables give them; the
// one list of them.
enum class Op { Add, Sub, Mul, Div, Rint, Fist, FromI32, FromF64, Cmp };

inline constexpr std::array<std::pair<std::string_view, Op>, 9> kOperations = {{
    {"add", Op::Add},
    {"sub", Op::Sub},
    {"mul", Op::Mul},
    {"div", Op::Div},
    {"rint", Op::Rint},
    {"fist", Op::Fist},
    {"fromi32", Op::FromI32},
    {"fromf64", Op::FromF64},
    {"cmp", Op::Cmp},
}};

constexpr std::string_view OperationName(Op op) {
  for (const auto& [name, entry] : kOperations)
    if (entry == op) return name;
  return "?";
}

// Two operands (the others take one, or an integer or a double's bits).
constexpr bool Binary(Op op) {
  return op == Op::Add || op == Op::Sub || op == Op::Mul || op == Op::Div || op == Op::Cmp;
}

}  // namespace numeric::cases
