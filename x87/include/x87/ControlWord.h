#pragma once

#include <cstdint>
#include <iosfwd>

#include "x87/X87Flags.h"

namespace x87 {

enum class PrecisionControl : std::uint8_t { Single24 = 0, Double53 = 2, Extended64 = 3 };
enum class RoundingControl : std::uint8_t { NearestEven = 0, Down = 1, Up = 2, TowardZero = 3 };

// The x87 control word. Bit 6 and bits 13-15 are reserved and may read back
// differently from what was loaded, so equality looks at the defined fields only.
class ControlWord {
 public:
  static constexpr std::uint16_t kDefinedFields = 0x1F3F;
  // Bit 6, reserved, reads back as one.
  static constexpr std::uint16_t kReservedReadsSet = 0x0040;
  // After a reset: every exception masked, full precision, round to nearest.
  static constexpr std::uint16_t kPowerOn = 0x037F;

  struct Fields {
    X87Flags masked;
    PrecisionControl precision;
    RoundingControl rounding;
    bool infinityControl;
  };

  constexpr explicit ControlWord(std::uint16_t bits) : bits_(bits) {}
  static constexpr ControlWord Compose(Fields fields) {
    return ControlWord(static_cast<std::uint16_t>(
        fields.masked.Bits() | static_cast<unsigned>(fields.precision) << 8 |
        static_cast<unsigned>(fields.rounding) << 10 | (fields.infinityControl ? 1U << 12 : 0U)));
  }

  constexpr std::uint16_t Bits() const { return bits_; }
  constexpr X87Flags Masked() const { return X87Flags::FromBits(bits_); }
  constexpr PrecisionControl Precision() const {
    return static_cast<PrecisionControl>((bits_ >> 8) & 3U);
  }
  constexpr RoundingControl Rounding() const {
    return static_cast<RoundingControl>((bits_ >> 10) & 3U);
  }
  constexpr bool InfinityControl() const { return ((bits_ >> 12) & 1U) != 0; }

  // The raised flags that this word does not mask: those become failures.
  constexpr X87Flags Unmasked(X87Flags raised) const { return raised & ~Masked(); }

  // Full precision and rounding toward zero, the rest unchanged.
  constexpr ControlWord TruncationMode() const {
    return ControlWord(static_cast<std::uint16_t>(bits_ | 0x0F00));
  }

  friend constexpr bool operator==(ControlWord a, ControlWord b) {
    return (a.bits_ & kDefinedFields) == (b.bits_ & kDefinedFields);
  }

 private:
  std::uint16_t bits_;
};

std::ostream& operator<<(std::ostream& out, ControlWord word);

}  // namespace x87
