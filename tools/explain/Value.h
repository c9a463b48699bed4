#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "numeric/Extended80.h"
#include "numeric/decimal/Decimal.h"

namespace explain {

// A value as the user wrote it and as a program would hold it.
struct Value {
  enum class Form {
    Bits,      // "4001:9FFFFFFFFFFFFFFF"
    Double,    // "1.005": the nearest double, widened exactly
    Extended,  // "1.005L": the nearest extended value
  };
  Form form = Form::Bits;
  std::string written;
  numeric::Extended80 held;
  std::uint64_t doubleBits = 0;                      // Form::Double
  std::optional<numeric::decimal::Decimal> decimal;  // what was written, exactly
};

// Nothing for text in none of the three forms, or beyond the format's range.
std::optional<Value> ParseValue(std::string_view text);

}  // namespace explain
