#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "x87/ValueOperations.h"

namespace conformance {

// The engine operations that case tables, the differential test, the
// generator and the benchmarks cover, by the names the tables give them:
// the library's list of value operations (x87/ValueOperations.h), in its
// order.
enum class Op {
#define X87_CASE_ENUMERATOR(Method, Case, name, c, Operands, Result, hardware) Case,
  X87_VALUE_OPERATIONS(X87_CASE_ENUMERATOR)
#undef X87_CASE_ENUMERATOR
};

inline constexpr auto kOperations = std::to_array<std::pair<std::string_view, Op>>({
#define X87_CASE_NAME(Method, Case, name, c, Operands, Result, hardware) {name, Op::Case},
    X87_VALUE_OPERATIONS(X87_CASE_NAME)
#undef X87_CASE_NAME
});

constexpr std::string_view OperationName(Op op) {
  for (const auto& [name, entry] : kOperations)
    if (entry == op) return name;
  return "?";
}

// The transcendentals: faithful to the processor's results, not bit for
// bit (ValueOperations.h), so the tables measure how far each result is,
// and bit-exact comparisons leave them out.
constexpr bool Transcendental(Op op) {
  switch (op) {
#define X87_CASE_TRANSCENDENTAL(Method, Case, name, c, Operands, Result, hardware) case Op::Case:
    X87_TRANSCENDENTAL_OPERATIONS(X87_CASE_TRANSCENDENTAL)
#undef X87_CASE_TRANSCENDENTAL
    return true;
    default:
      return false;
  }
}

// How a case writes an operation's result: an extended value, the bits a
// store writes, a comparison, a remainder with its quotient bits, the two
// results of an extract, the class examine reports, or a trigonometric
// result with C2 ("SSSS:MMMMMMMMMMMMMMMM c2=B"; fsincos's two values, the
// sine then the cosine, before it).
enum class ResultForm { Extended, Memory, Comparison, Remainder, Extract, Class, Reduced, ReducedPair };

struct CaseForm {
  int operands;      // extended operands: 1 or 2, or 0 for a load from memory
  int memoryDigits;  // hex digits of a load's memory operand or a store's result
  ResultForm result;
};

namespace form {
// An entry's operands: how many extended values, the hex digits of a load's.
// YX's are written as Two's, A = ST(0) = x and B = ST(1) = y.
inline constexpr std::pair<int, int> Two{2, 0}, One{1, 0}, YX{2, 0}, I16{0, 4}, I32{0, 8},
    I64{0, 16}, F32{0, 8}, F64{0, 16};
// An entry's result form: how the case writes it, the hex digits of a store's.
inline constexpr std::pair<ResultForm, int> Extended{ResultForm::Extended, 0},
    Int64{ResultForm::Memory, 16}, Store16{ResultForm::Memory, 4}, Store32{ResultForm::Memory, 8},
    Store64{ResultForm::Memory, 16}, Comparison{ResultForm::Comparison, 0},
    Remainder{ResultForm::Remainder, 0}, Extract{ResultForm::Extract, 0},
    Class{ResultForm::Class, 0}, Reduced{ResultForm::Reduced, 0},
    ReducedPushed{ResultForm::Reduced, 0}, ReducedPair{ResultForm::ReducedPair, 0};
}  // namespace form

constexpr CaseForm FormOf(Op op) {
  switch (op) {
#define X87_CASE_FORM(Method, Case, name, c, Operands, Result, hardware) \
  case Op::Case:                                                         \
    return {form::Operands.first, form::Operands.second + form::Result.second, form::Result.first};
    X87_VALUE_OPERATIONS(X87_CASE_FORM)
#undef X87_CASE_FORM
  }
  return {0, 0, ResultForm::Extended};
}

constexpr bool Binary(Op op) { return FormOf(op).operands == 2; }

}  // namespace conformance
