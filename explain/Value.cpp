/*
 * Turns typed text into a Value, trying the three forms in a fixed order: the colon pattern, then
 * a trailing L, and everything else as a double. Both decimal forms go through Decimal::Parse
 * first, so that the exact number is kept beside the rounded one in held. Text that fails its form
 * gives nothing and is not tried as another.
 */
#include "explain/Value.h"

#include <bit>
#include <charconv>
#include <cmath>

namespace explain {
namespace {

std::optional<std::uint64_t> Hex(std::string_view text, std::size_t digits) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // from_chars stops quietly at the first character that is no hex digit, so the end is checked as
  // well as the length: "40G1" would otherwise read as 40.
  if (text.size() != digits || error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

}  // namespace

std::optional<Value> ParseValue(std::string_view text) {
  Value v;
  v.written = std::string(text);
  // Four hex digits, the colon and sixteen more make 21 characters.
  if (text.size() == 21 && text[4] == ':') {
    const auto field = Hex(text.substr(0, 4), 4);
    const auto significand = Hex(text.substr(5), 16);
    if (!field || !significand) return std::nullopt;
    v.held = x87::Extended80::FromBits(static_cast<std::uint16_t>(*field), *significand);
    return v;
  }
  if (!text.empty() && (text.back() == 'L' || text.back() == 'l')) {
    v.form = Value::Form::Extended;
    v.decimal = explain::decimal::Decimal::Parse(text.substr(0, text.size() - 1));
    if (!v.decimal) return std::nullopt;
    const auto nearest = explain::decimal::NearestExtended(*v.decimal);
    if (!nearest) return std::nullopt;
    v.held = *nearest;
    return v;
  }
  v.form = Value::Form::Double;
  v.decimal = explain::decimal::Decimal::Parse(text);
  if (!v.decimal) return std::nullopt;
  // The library's conversion to double rounds correctly, as a compiler's does.
  double nearest = 0;
  // from_chars takes no leading plus, though Decimal::Parse does.
  const std::string_view body = text.starts_with('+') ? text.substr(1) : text;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), nearest);
  if (error != std::errc() || end != body.data() + body.size() || std::isinf(nearest))
    return std::nullopt;
  v.doubleBits = std::bit_cast<std::uint64_t>(nearest);
  v.held = x87::Extended80::FromDoubleBits(v.doubleBits);
  return v;
}

}  // namespace explain
