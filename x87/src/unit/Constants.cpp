// The seven constants, rounded by the rounding control from their exact
// values (the precision control does not apply).
#include "model/Rounding.h"
#include "unit/Instructions.h"

namespace x87::unit {
namespace {

// A constant's 64 leading bits and whether the exact value lies above
// their halfway point (nearest rounds up) or exactly on them.
struct Constant {
  std::uint16_t signExponent;
  std::uint64_t truncated;
  bool aboveHalf;
  bool exact;
};

// fld1, fldl2t, fldl2e, fldpi, fldlg2, fldln2, fldz: D9 E8 to EE.
constexpr Constant kConstants[] = {
    {0x3FFF, 0x8000000000000000ULL, false, true},   // 1
    {0x4000, 0xD49A784BCD1B8AFEULL, false, false},  // log2(10) = ...AFE.49
    {0x3FFF, 0xB8AA3B295C17F0BBULL, true, false},   // log2(e) = ...0BB.BE
    {0x4000, 0xC90FDAA22168C234ULL, true, false},   // pi = ...234.C4
    {0x3FFD, 0x9A209A84FBCFF798ULL, true, false},   // log10(2) = ...798.8F
    {0x3FFE, 0xB17217F7D1CF79ABULL, true, false},   // ln(2) = ...9AB.C9
    {0x0000, 0, false, true},                       // +0
};

}  // namespace

void LoadConstant(Unit& u, const Operation& o) {
  if (!u.RoomToPush()) return;
  const Constant& c = kConstants[o.is.constant];
  bool up = false;
  switch (u.Word().Rounding()) {
    case RoundingControl::NearestEven:
      up = c.aboveHalf;
      break;
    case RoundingControl::Up:
      up = !c.exact;
      break;
    case RoundingControl::Down:
    case RoundingControl::TowardZero:
      break;
  }
  u.SetC1(false);
  u.Push(Extended80::FromBits(c.signExponent, c.truncated + (up ? 1U : 0U)));
}

}  // namespace x87::unit
