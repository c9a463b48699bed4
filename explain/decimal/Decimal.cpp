#include "explain/decimal/Decimal.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace explain::decimal {
namespace {

// The same value with its exponent lowered to `exponent` (<= its own).
BigInt DigitsAt(const Decimal& d, int exponent) {
  BigInt n = d.digits;
  for (int i = exponent; i < d.exponent; ++i) n.MultiplySmall(10);
  return n;
}

}  // namespace

std::optional<Decimal> Decimal::Parse(std::string_view text) {
  Decimal d;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) d.negative = text[at++] == '-';
  std::string digits;
  int fraction = 0;
  bool point = false, any = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits += c;
      any = true;
      if (point) ++fraction;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any) return std::nullopt;
  int exponent = 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    // One sign at most, then digits only.
    ++at;
    const bool minus = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const char* begin = text.data() + at;
    const char* end = text.data() + text.size();
    if (begin == end || !std::isdigit(static_cast<unsigned char>(*begin))) return std::nullopt;
    const auto [stop, error] = std::from_chars(begin, end, exponent);
    if (error != std::errc() || stop != end || exponent > 100000) return std::nullopt;
    if (minus) exponent = -exponent;
    at = text.size();
  }
  if (at != text.size()) return std::nullopt;
  d.digits = BigInt::FromDecimal(digits);
  d.exponent = exponent - fraction;
  return d;
}

std::optional<Decimal> Decimal::Of(Extended80 x) {
  const int field = x.BiasedExponent();
  if (field == Extended80::kMaxExponentField) return std::nullopt;
  const bool normal = (x.significand & Extended80::kIntegerBit) != 0;
  if (field != 0 && !normal) return std::nullopt;  // unsupported encoding
  Decimal d;
  d.negative = x.Negative();
  // significand * 2^(e - 63), denormals and pseudo-denormals read with e = 1 - bias.
  const int power = (field == 0 ? 1 : field) - Extended80::kBias - 63;
  d.digits = BigInt(x.significand);
  if (d.digits.IsZero()) return d;
  if (power >= 0) {
    d.digits.ShiftLeft(power);
  } else {
    // m / 2^k = m * 5^k / 10^k
    for (int i = 0; i < -power; ++i) d.digits.MultiplySmall(5);
    d.exponent = power;
  }
  return d;
}

std::string Decimal::ToString() const { return ToString(0); }

std::string Decimal::ToString(int significant) const {
  if (IsZero()) return negative ? "-0" : "0";
  std::string digitsText = digits.ToDecimal();
  int exponentHere = exponent;
  // Drop trailing zeros of the fraction: they say nothing.
  while (exponentHere < 0 && digitsText.size() > 1 && digitsText.back() == '0') {
    digitsText.pop_back();
    ++exponentHere;
  }
  // Far from 1, a cut expansion reads better with a power of ten.
  const int leading = static_cast<int>(digitsText.size()) + exponentHere - 1;
  if (significant > 0 && (leading < -30 || leading > 40)) {
    const bool cutHere = static_cast<int>(digitsText.size()) > significant &&
                         std::any_of(digitsText.begin() + significant, digitsText.end(),
                                     [](char c) { return c != '0'; });
    std::string mantissa = digitsText.substr(0, static_cast<std::size_t>(significant));
    while (mantissa.size() > 1 && mantissa.back() == '0' && !cutHere) mantissa.pop_back();
    return (negative ? "-" : "") + mantissa.substr(0, 1) +
           (mantissa.size() > 1 ? "." + mantissa.substr(1) : "") + (cutHere ? "..." : "") + "e" +
           std::to_string(leading);
  }
  bool cut = false;
  if (significant > 0 && static_cast<int>(digitsText.size()) > significant) {
    const int dropped = static_cast<int>(digitsText.size()) - significant;
    cut =
        std::any_of(digitsText.end() - dropped, digitsText.end(), [](char c) { return c != '0'; });
    // Positions dropped in front of the point are kept as zeros.
    const int integerDigits = static_cast<int>(digitsText.size()) + exponentHere;
    if (integerDigits > significant) {
      std::fill(digitsText.end() - dropped, digitsText.end(), '0');
      if (exponentHere < 0) {
        digitsText.resize(digitsText.size() + exponentHere);
        exponentHere = 0;
      }
    } else {
      digitsText.resize(static_cast<std::size_t>(significant));
      exponentHere += dropped;
    }
  }
  std::string out = negative ? "-" : "";
  if (exponentHere >= 0) {
    out += digitsText;
    out.append(static_cast<std::size_t>(exponentHere), '0');
  } else {
    const int point = static_cast<int>(digitsText.size()) + exponentHere;
    if (point <= 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-point), '0');
      out += digitsText;
    } else {
      out += digitsText.substr(0, static_cast<std::size_t>(point)) + "." +
             digitsText.substr(static_cast<std::size_t>(point));
    }
  }
  if (cut) out += "...";
  return out;
}

Decimal Decimal::RoundedTo(int digit) const {
  if (exponent >= digit) return *this;
  // The first digit dropped decides: 5 or more rounds the magnitude up.
  BigInt n = digits;
  std::uint32_t first = 0;
  for (int i = exponent; i < digit; ++i) first = n.DivideSmall(10);
  if (first >= 5) n.AddSmall(1);
  Decimal rounded{negative && !n.IsZero(), n, digit};
  return rounded;
}

Decimal Decimal::Minus(const Decimal& other) const {
  const int common = std::min(exponent, other.exponent);
  BigInt a = DigitsAt(*this, common);
  const BigInt b = DigitsAt(other, common);
  Decimal result;
  result.exponent = common;
  if (negative != other.negative) {
    result.digits = a.Add(b);
    result.negative = negative;
  } else if (!(a < b)) {
    result.digits = a.Subtract(b);
    result.negative = negative;
  } else {
    BigInt larger = b;
    result.digits = larger.Subtract(a);
    result.negative = !negative;
  }
  if (result.IsZero()) result.negative = false;
  return result;
}

bool operator==(const Decimal& a, const Decimal& b) { return a.Minus(b).IsZero(); }

std::optional<Extended80> NearestExtended(const Decimal& value) {
  const std::uint16_t sign = value.negative ? Extended80::kSignBit : 0;
  if (value.IsZero()) return Extended80::FromBits(sign, 0);
  // Far outside the range, settled before any big-integer work: with b bits
  // of digits, the value lies in [2^(b-1), 2^b) * 10^exponent. The factor
  // is a little under log2(10), so that each bound stays on its safe side.
  constexpr double kLog2Of10Below = 3.3219;
  const int bits = value.digits.BitLength();
  if (value.exponent > 0 && bits - 1 + value.exponent * kLog2Of10Below >= 16384)
    return std::nullopt;  // at least 2^16384: past the largest finite value
  if (value.exponent < 0 && bits + value.exponent * kLog2Of10Below < -16447)
    return Extended80::FromBits(sign, 0);  // under half the smallest denormal
  BigInt numerator = value.digits, denominator(1);
  if (value.exponent >= 0) {
    for (int i = 0; i < value.exponent; ++i) numerator.MultiplySmall(10);
  } else {
    denominator = BigInt::PowerOf(10, -value.exponent);
  }
  // 66 bits: room for the 64 of a significand and the rounding bit below it.
  constexpr int kBits = 66;
  const BinaryQuotient q = DivideToBits(numerator, denominator, kBits);
  int leading = q.scale + kBits - 1;  // the exponent of the leading bit
  constexpr int kMinExponent = 1 - Extended80::kBias;
  // Below the smallest normal, the grid is fixed and fewer bits are kept.
  const bool tiny = leading < kMinExponent;
  const int precision = tiny ? 64 - (kMinExponent - leading) : 64;
  if (precision < 0) return Extended80::FromBits(sign, 0);  // under half the smallest denormal
  const int drop = kBits - precision;
  std::uint64_t kept = precision == 0 ? 0 : q.quotient.Bits64(drop);
  const bool roundBit = q.quotient.Bit(drop - 1);
  bool sticky = q.inexact;
  for (int i = 0; i < drop - 1; ++i) sticky = sticky || q.quotient.Bit(i);
  if (roundBit && (sticky || (kept & 1U) != 0)) {
    ++kept;
    if (!tiny && kept == 0) {  // carried out of the 64 bits: 2^64 = 2^63 * 2
      kept = Extended80::kIntegerBit;
      ++leading;
    }
  }
  if (tiny) {
    // kept counts units of the smallest denormal; reaching 2^63 makes it normal.
    const bool normal = (kept & Extended80::kIntegerBit) != 0;
    return Extended80::FromBits(static_cast<std::uint16_t>(sign | (normal ? 1 : 0)), kept);
  }
  if (leading > Extended80::kBias) return std::nullopt;
  return Extended80::FromBits(static_cast<std::uint16_t>(sign | (leading + Extended80::kBias)),
                              kept);
}

}  // namespace explain::decimal
