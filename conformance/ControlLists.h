#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "x87/ControlWord.h"

namespace conformance {

using x87::PrecisionControl;
using x87::RoundingControl;

// The name a list of names gives a value ("?" for none): of a precision, a
// rounding, an operation or anything else listed by name.
template <class T, std::size_t N>
constexpr std::string_view NameOf(const std::array<std::pair<std::string_view, T>, N>& table,
                                  T value) {
  for (const auto& [name, entry] : table)
    if (entry == value) return name;
  return "?";
}

// Every precision and every rounding the control word can select, with the
// names the case tables and reports give them; the one list of each.
inline constexpr std::array<std::pair<std::string_view, PrecisionControl>, 3> kPrecisions = {{
    {"64", PrecisionControl::Extended64},
    {"53", PrecisionControl::Double53},
    {"24", PrecisionControl::Single24},
}};
inline constexpr std::array<std::pair<std::string_view, RoundingControl>, 4> kRoundings = {{
    {"ne", RoundingControl::NearestEven},
    {"dn", RoundingControl::Down},
    {"up", RoundingControl::Up},
    {"tz", RoundingControl::TowardZero},
}};

}  // namespace conformance
