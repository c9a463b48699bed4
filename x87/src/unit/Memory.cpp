/*
 * Carries operands between memory and the model's values. Read and Write move little-endian words
 * of a given byte count, and the extended forms split ten bytes into a significand and a
 * sign-exponent word. ReadOperand sizes its read by format and widens the bits to an extended
 * value, while WithSourceFlags merges the flags of a source operand with those of the operation on
 * it.
 */
#include <bit>
#include <cstring>

#include "model/Arithmetic.h"
#include "unit/Instructions.h"

namespace x87::unit {

namespace {

// The x87's byte order is the host's on every host the library builds for
// but a big-endian one; there the bytes go one at a time.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

template <class Word>
std::uint64_t Load(const std::uint8_t* at) {
  Word w;
  // Copied, not cast: the address need not be aligned for Word.
  std::memcpy(&w, at, sizeof w);
  return w;
}

template <class Word>
void Put(std::uint8_t* at, std::uint64_t value) {
  const auto w = static_cast<Word>(value);
  std::memcpy(at, &w, sizeof w);
}

}  // namespace

// Words as words, read and written once each.
std::uint64_t ReadOnlyMemory::Read(int bytes, int offset) const {
  const std::uint8_t* at = at_ + offset;
  if constexpr (kLittleEndian) {
    if (bytes == 2) return Load<std::uint16_t>(at);
    if (bytes == 4) return Load<std::uint32_t>(at);
    if (bytes == 8) return Load<std::uint64_t>(at);
  }
  std::uint64_t value = 0;
  // Highest byte first, so the lowest address ends up lowest: bytes 34 12 give 0x12, then 0x1234.
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

Extended80 ReadOnlyMemory::ReadExtended(int offset) const {
  return Extended80::FromBits(static_cast<std::uint16_t>(Read(2, offset + 8)), Read(8, offset));
}

void Memory::Write(std::uint64_t value, int bytes, int offset) const {
  std::uint8_t* at = at_ + offset;
  if constexpr (kLittleEndian) {
    if (bytes == 2) return Put<std::uint16_t>(at, value);
    if (bytes == 4) return Put<std::uint32_t>(at, value);
    if (bytes == 8) return Put<std::uint64_t>(at, value);
  }
  // Bits of the value above the given byte count are dropped.
  for (int i = 0; i < bytes; ++i, value >>= 8) at[i] = static_cast<std::uint8_t>(value);
}

void Memory::WriteExtended(Extended80 x, int offset) const {
  Write(x.significand, 8, offset);
  Write(x.signExponent, 2, offset + 8);
}

int SizeOf(Format format) {
  switch (format) {
    case Format::Int16:
      return 2;
    case Format::Float32:
    case Format::Int32:
      return 4;
    case Format::Float64:
    case Format::Int64:
      break;
  }
  return 8;
}

ExtendedResult ReadOperand(Format format, const Memory& m) {
  const std::uint64_t bits = m.Read(SizeOf(format));
  // The model's load quiets a signalling NaN and raises invalid. Clearing the quiet bit and the
  // flags undoes both, leaving the operation to respond: float 0x7F800001 comes back with
  // significand 0x8000010000000000, not 0xC000010000000000.
  const auto signalling = [](ExtendedResult r) {
    if (r.flags.Has(X87Flag::Invalid))
      r = {Extended80::FromBits(r.value().signExponent, r.value().significand & ~Extended80::kQuietBit),
           {}};
    return r;
  };
  switch (format) {
    case Format::Float32:
      return signalling(model::LoadFloat(static_cast<std::uint32_t>(bits)));
    case Format::Float64:
      return signalling(model::LoadDouble(bits));
    case Format::Int16:
      // The narrowing cast restores the sign: 0xFFFF is -1.
      return model::LoadInt16(static_cast<std::int16_t>(bits));
    case Format::Int32:
      return model::LoadInt32(static_cast<std::int32_t>(bits));
    case Format::Int64:
      break;
  }
  return model::LoadInt64(static_cast<std::int64_t>(bits));
}

X87Flags WithSourceFlags(X87Flags raised, X87Flags source, Extended80 a, Extended80 b) {
  if (source.None()) return raised;
  const bool nan = model::Classify(a).IsNaN() || model::Classify(b).IsNaN();
  // A NaN, an invalid or a zero-divide outranks the source's denormal flag, which is dropped; one
  // already in `raised` stays.
  if (nan || (raised | source).Has(X87Flag::Invalid) || raised.Has(X87Flag::ZeroDivide))
    source = source & ~X87Flags(X87Flag::Denormal);
  return raised | source;
}

}  // namespace x87::unit
