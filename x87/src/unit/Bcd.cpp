// Packed BCD: 18 digits, two a byte from the least significant, and the
// sign in the top bit of the tenth byte.
#include "model/Arithmetic.h"
#include "unit/Instructions.h"

namespace x87::unit {
namespace {

constexpr std::uint64_t kLargest = 999999999999999999ULL;

// The packed BCD indefinite: FFFF C000000000000000.
void WriteIndefinite(const Memory& m) {
  m.Write(0xC000000000000000ULL, 8);
  m.Write(0xFFFF, 2, 8);
}

}  // namespace

void LoadBcd(Unit& u, const Operation& o) {
  if (!u.RoomToPush()) return;
  const std::uint8_t* bytes = o.memory.Reading().Bytes();
  // Every digit weighs its power of ten, a nibble above 9 counted with its
  // own value (A as ten) where the rules keep it.
  std::uint64_t n = 0;
  bool aboveNine = false;
  for (int byte = 8; byte >= 0; --byte) {
    const unsigned pair = bytes[byte];
    n = n * 100 + (pair >> 4) * 10 + (pair & 15U);
    aboveNine = aboveNine || (pair >> 4) > 9 || (pair & 15U) > 9;
  }
  const bool negative = (bytes[9] & 0x80U) != 0;
  Extended80 x = model::LoadInt64(static_cast<std::int64_t>(n)).value();
  if (negative) x.signExponent = static_cast<std::uint16_t>(x.signExponent | Extended80::kSignBit);
  if (aboveNine && u.Rules().bcdNibble == BcdNibble::Indefinite) x = model::kIndefinite;
  u.SetC1(false);
  u.Push(x);
}

void StoreBcd(Unit& u, const Operation& o) {
  const Memory& m = o.memory;
  if (u.Empty(0)) return u.StackUnderflow(1, [&] { WriteIndefinite(m); });
  // Rounded by the rounding control; a denormal raises no denormal flag.
  const ExtendedResult r = model::RoundToIntegral(u.St(0), u.Word());
  const X87Flags flags = r.flags & ~X87Flags(X87Flag::Denormal);
  const int exponent = r.value().BiasedExponent() - Extended80::kBias;
  const bool special = r.value().BiasedExponent() == Extended80::kMaxExponentField;
  const std::uint64_t magnitude = r.value().significand == 0 || exponent < 0 ? 0
                                  : exponent > 59                          ? kLargest + 1
                                                  : r.value().significand >> (63 - exponent);
  if (special || flags.Has(X87Flag::Invalid) || magnitude > kLargest) {
    if (!u.Stores(X87Flag::Invalid, false, false)) return;
    WriteIndefinite(m);
    u.Pop();
    return;
  }
  if (!u.Stores(flags, false, r.roundedUp)) return;
  std::uint64_t rest = magnitude;
  for (int byte = 0; byte < 9; ++byte, rest /= 100)
    m.Bytes()[byte] = static_cast<std::uint8_t>((rest % 100 / 10) << 4 | rest % 10);
  m.Bytes()[9] = r.value().Negative() ? 0x80 : 0x00;
  u.Pop();
}

}  // namespace x87::unit
