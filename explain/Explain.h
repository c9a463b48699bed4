#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "explain/RecordingEngine.h"
#include "explain/Value.h"
#include "explain/decimal/Decimal.h"

namespace explain {

// What to explain: a probe sequence, or one operation on given values.
struct Request {
  enum class Kind { Button1, Button2, Round, Trunc, Power };
  Kind kind = Kind::Button1;
  std::optional<Value> value;  // round, trunc; the base of power
  int digit = 0;               // round
  std::int32_t exponent = 0;   // power
};

// Everything one engine did for the request.
struct Run {
  std::string engine;
  std::vector<explain::EngineStep> steps;
  std::vector<std::string> lines;  // a sequence's lines
  // For each line, the step whose value it shows (counted from 1), or 0 for
  // a constant the sequence sets.
  std::vector<std::size_t> lineSteps;
  std::optional<x87::Extended80> result;
  std::optional<std::int64_t> integer;
  std::string failure;  // a numeric failure that stopped the operation
};

// What exact decimal rounding of one value gives, and how far the computed
// result lies from it.
struct ExactRounding {
  explain::decimal::Decimal value;
  explain::decimal::Decimal expected;
  bool differs = false;
  std::optional<explain::decimal::Decimal> difference;  // computed - expected
};

// For round: the exact rounding of the value as written, and, where it is
// held as something else (the nearest double), of the value the routine
// actually receives.
struct RoundingCheck {
  ExactRounding written;
  std::optional<ExactRounding> held;
  std::optional<explain::decimal::Decimal> computed;
};

struct Explanation {
  Request request;
  std::vector<Run> runs;  // one per engine, in the order asked for
  std::optional<RoundingCheck> check;
  // Whether every engine took the same steps to the same results and flags.
  bool enginesAgree = true;
};

// Runs the request on each engine under the ArithmeticContext, as the
// program does, with the same operations and sequences as the window.
Explanation Explain(const Request& request, const std::vector<x87::X87Engine*>& engines);

}  // namespace explain
