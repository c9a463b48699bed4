#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "explain/decimal/Decimal.h"
#include "x87/Extended80.h"

namespace explain {

// In the unit's own terms: its values, words, flags and engines.
using namespace x87;

// A value as the user wrote it and as a program would hold it.
struct Value {
  enum class Form {
    Bits,      // "4001:9FFFFFFFFFFFFFFF"
    Double,    // "1.005": the nearest double, widened exactly
    Extended,  // "1.005L": the nearest extended value
  };
  Form form = Form::Bits;
  std::string written;
  x87::Extended80 held;
  std::uint64_t doubleBits = 0;                      // Form::Double
  std::optional<explain::decimal::Decimal> decimal;  // what was written, exactly
};

// Nothing for text in none of the three forms, or beyond the format's range.
std::optional<Value> ParseValue(std::string_view text);

}  // namespace explain
