#include "model/Load.h"

#include <bit>

#include "model/Arithmetic.h"
#include "model/Rounding.h"

namespace x87::model {
namespace {

// A float or double that is not normal (its exponent field all zeros or all
// ones), chosen by masks: in a mix of classes each branch would be a coin
// toss. A zero stays a zero; a denormal is normalised exactly and flagged;
// an infinity stays one; a NaN keeps its payload and arrives quiet, a
// signalling one invalid to load.
template <int fractionBits, int exponentBits>
ExtendedResult LoadNotNormal(std::uint64_t bits) {
  constexpr int bias = (1 << (exponentBits - 1)) - 1;
  constexpr std::uint64_t fractionMask = (1ULL << fractionBits) - 1;
  const std::uint64_t fraction = bits & fractionMask;
  const bool negative = ((bits >> (fractionBits + exponentBits)) & 1U) != 0;
  const bool top = ((bits >> fractionBits) & 1U) != 0;  // the field is all ones or all zeros
  const bool nonzero = fraction != 0;
  // fraction * 2^(1 - bias - fractionBits), its top bit brought to bit 63;
  // the lowest bit set, so that a zero fraction takes no branch of its own.
  const auto shift = static_cast<unsigned>(std::countl_zero(fraction | 1U));
  const std::uint64_t denormalField =
      Where(nonzero) & (Extended80::kBias + 64 - bias - fractionBits - shift);
  const std::uint64_t topSignificand = Extended80::kIntegerBit |
                                       (Where(nonzero) & Extended80::kQuietBit) |
                                       fraction << (63 - fractionBits);
  const std::uint64_t significand =
      (Where(top) & topSignificand) | (~Where(top) & (fraction << shift));
  const std::uint64_t field =
      (Where(top) & Extended80::kMaxExponentField) | (~Where(top) & denormalField);
  const bool signalling = top & nonzero & ((fraction >> (fractionBits - 1)) == 0);
  return {
      Extended80::FromBits(
          static_cast<std::uint16_t>((negative ? Extended80::kSignBit : 0) | field), significand),
      FlagIf(signalling, X87Flag::Invalid) | FlagIf(!top & nonzero, X87Flag::Denormal)};
}

}  // namespace

ExtendedResult LoadDoubleNotNormal(std::uint64_t bits) { return LoadNotNormal<52, 11>(bits); }
ExtendedResult LoadFloatNotNormal(std::uint32_t bits) { return LoadNotNormal<23, 8>(bits); }

ExtendedResult LoadDouble(std::uint64_t bits) {
  if (!IsNormalDouble(bits)) [[unlikely]]
    return LoadDoubleNotNormal(bits);
  return LoadNormalDouble(bits);
}

ExtendedResult LoadFloat(std::uint32_t bits) {
  if (!IsNormalFloat(bits)) [[unlikely]]
    return LoadFloatNotNormal(bits);
  return LoadNormalFloat(bits);
}

}  // namespace x87::model
