#pragma once

// The register moves (fxch, fld st(i), fst and fstp st(i)) and the loads
// from memory as compiled code runs them, each specialised for its
// register or format: the stack's words and the registers loaded and
// stored once, the empty-register checks of the source and the
// destination one mask test. A move computes nothing, and the general
// handler's bookkeeping costs it more than the move itself; a load's
// conversion goes first, apart from the state, so that the words wait for
// nothing but the last instruction. Each runs after Run's checks, and
// returns false, the state untouched, where a stack fault would come (or,
// for a load, an exception is unmasked); the table's handler then runs the
// instruction whole.
#include <cstdint>

#include "ProcessorRules.h"
#include "model/Arithmetic.h"
#include "unit/InstructionTable.h"
#include "unit/Instructions.h"
#include "unit/Unit.h"
#include "x87/x87.h"

namespace x87::unit {

namespace direct {

inline constexpr unsigned kC1 = X87_C1;

// A bit at 2 * R for each empty physical register R.
inline unsigned EmptyRegisters(unsigned tag) { return tag & tag >> 1 & 0x5555U; }
inline unsigned Bit(unsigned physical) { return 1U << 2 * physical; }

inline unsigned WithTag(unsigned tag, unsigned physical, const x87_f80& r) {
  const unsigned shift = 2 * physical;
  const auto field =
      static_cast<unsigned>(TagOf(Extended80::FromBits(r.sign_exponent, r.significand)));
  return (tag & ~(3U << shift)) | field << shift;
}

template <int i>
bool Exchange(x87_state& s, void*, const ProcessorRules&) {
  const unsigned status = s.status, tag = s.tag;
  const unsigned top = status >> 11 & 7U, other = (top + i) & 7U;
  if ((EmptyRegisters(tag) & (Bit(top) | Bit(other))) != 0) return false;
  const x87_f80 a = s.registers[top], b = s.registers[other];
  s.registers[top] = b;
  s.registers[other] = a;
  s.tag = static_cast<std::uint16_t>(WithTag(WithTag(tag, top, b), other, a));
  s.status = static_cast<std::uint16_t>(status & ~kC1);
  return true;
}

// fld st(i): an empty source is a stack fault, as is a full ST(7), the
// register the push takes (so fld st(7) is one always).
template <int i>
bool LoadRegister(x87_state& s, void*, const ProcessorRules&) {
  if constexpr (i == 7) return false;
  const unsigned status = s.status, tag = s.tag;
  const unsigned top = status >> 11 & 7U, source = (top + i) & 7U, pushed = (top - 1) & 7U;
  if (((EmptyRegisters(tag) ^ Bit(pushed)) & (Bit(source) | Bit(pushed))) != 0) return false;
  const x87_f80 x = s.registers[source];
  s.registers[pushed] = x;
  s.tag = static_cast<std::uint16_t>(WithTag(tag, pushed, x));
  s.status = static_cast<std::uint16_t>((status & ~(kC1 | kTopField)) | pushed << 11);
  return true;
}

// fst and fstp st(i): an empty ST(0) is a stack fault. fstp st(0) stores
// and frees the same register.
template <int i, bool pops>
bool StoreToRegister(x87_state& s, void*, const ProcessorRules&) {
  const unsigned status = s.status, tag = s.tag;
  const unsigned top = status >> 11 & 7U, target = (top + i) & 7U;
  if ((EmptyRegisters(tag) & Bit(top)) != 0) return false;
  const x87_f80 x = s.registers[top];
  s.registers[target] = x;
  const unsigned stored = WithTag(tag, target, x);
  if constexpr (pops) {
    s.tag = static_cast<std::uint16_t>(stored | 3U << 2 * top);
    s.status = static_cast<std::uint16_t>((status & ~(kC1 | kTopField)) | ((top + 1) & 7U) << 11);
  } else {
    s.tag = static_cast<std::uint16_t>(stored);
    s.status = static_cast<std::uint16_t>(status & ~kC1);
  }
  return true;
}

// fld m32, m64 and fild: with every exception masked, the flags the
// conversion raises (invalid for a signalling NaN, which it quiets;
// denormal) are all it signals.
template <Format format>
bool LoadFromMemory(x87_state& s, void* memory, const ProcessorRules&) {
  const Memory m(memory);
  const ExtendedResult r = format == Format::Float32
                               ? model::LoadFloat(static_cast<std::uint32_t>(m.Read(4)))
                           : format == Format::Float64 ? model::LoadDouble(m.Read(8))
                                                       : ReadOperand(format, m);
  const unsigned control = s.control, status = s.status, tag = s.tag;
  const unsigned pushed = ((status >> 11) - 1) & 7U;
  if ((control & X87Flags::kAll) != X87Flags::kAll || (EmptyRegisters(tag) & Bit(pushed)) == 0)
    return false;
  const x87_f80 x{r.value().significand, r.value().signExponent};
  s.registers[pushed] = x;
  s.tag = static_cast<std::uint16_t>(WithTag(tag, pushed, x));
  s.status =
      static_cast<std::uint16_t>((status & ~(kC1 | kTopField)) | pushed << 11 | r.flags.Bits());
  return true;
}

template <template <int> class Of>
constexpr Direct ByRegister(unsigned i) {
  constexpr Direct kRunners[] = {Of<0>::kRun, Of<1>::kRun, Of<2>::kRun, Of<3>::kRun,
                                 Of<4>::kRun, Of<5>::kRun, Of<6>::kRun, Of<7>::kRun};
  return kRunners[i & 7U];
}
template <int i>
struct ExchangeOf {
  static constexpr Direct kRun = Exchange<i>;
};
template <int i>
struct LoadRegisterOf {
  static constexpr Direct kRun = LoadRegister<i>;
};
template <int i>
struct StoreOf {
  static constexpr Direct kRun = StoreToRegister<i, false>;
};
template <int i>
struct StoreAndPopOf {
  static constexpr Direct kRun = StoreToRegister<i, true>;
};

}  // namespace direct

// The specialised move or load for an opcode, or none: D9 C0+i fld, D9
// C8+i fxch, DD D0+i fst, DD D8+i fstp; fld m32 and m64, fild m16, m32
// and m64. The undocumented aliases keep their handlers, whose empty ST(0)
// differs by processor.
constexpr Direct DirectFor(std::uint16_t opcode) {
  const unsigned modrm = opcode & 0xFFU, i = modrm & 7U;
  if (modrm < 0xC0) {
    switch (opcode & 0x738U) {
      case 0x100:
        return direct::LoadFromMemory<Format::Float32>;
      case 0x500:
        return direct::LoadFromMemory<Format::Float64>;
      case 0x300:
        return direct::LoadFromMemory<Format::Int32>;
      case 0x700:
        return direct::LoadFromMemory<Format::Int16>;
      case 0x728:
        return direct::LoadFromMemory<Format::Int64>;
      default:
        return nullptr;
    }
  }
  switch (opcode & 0x7F8U) {
    case 0x1C0:
      return direct::ByRegister<direct::LoadRegisterOf>(i);
    case 0x1C8:
      return direct::ByRegister<direct::ExchangeOf>(i);
    case 0x5D0:
      return direct::ByRegister<direct::StoreOf>(i);
    case 0x5D8:
      return direct::ByRegister<direct::StoreAndPopOf>(i);
    default:
      return nullptr;
  }
}

}  // namespace x87::unit
