#include "conformance/Systematic.h"

#include <vector>

#include "conformance/ControlLists.h"

namespace conformance {
namespace {

// Biased exponent fields: 0 (zeros, denormals), 1 and 2 (the smallest
// normals), around 1 (3FFE-4000), the largest (7FFD, 7FFE), 7FFF
// (infinities, NaNs), and the ends of the double and single ranges
// (2^-1022, 2^-1023, 2^-1074, 2^1023; 2^-126, 2^-149, 2^127), and the ends
// of the 16-, 32- and 64-bit integers and just past them (2^14 to 2^16,
// 2^30 to 2^32, 2^62 to 2^64). Pairs add 2^15: a power of scale past the
// range of an exponent, which only an operand at a range end can tell.
constexpr std::uint16_t kFields[] = {0x0000, 0x0001, 0x0002, 0x3FFE, 0x3FFF, 0x4000, 0x7FFD,
                                     0x7FFE, 0x7FFF, 0x3C01, 0x3C00, 0x3BCD, 0x43FE, 0x3F81,
                                     0x3F6A, 0x407E, 0x400D, 0x400E, 0x400F, 0x401D, 0x401E,
                                     0x401F, 0x403D, 0x403E, 0x403F};
constexpr std::uint16_t kPairFields[] = {0x0000, 0x0001, 0x3FFE, 0x3FFF, 0x4000,
                                         0x400E, 0x7FFE, 0x7FFF, 0x3C01, 0x3F81};

// Significands: 1.0; all ones; the sticky bit alone; halfway at 24 and 53
// bits and just above; runs of 24 and 53 ones; the quiet-NaN pattern; the
// integer bit clear (unsupported, pseudo-denormal); the lowest bit alone.
constexpr std::uint64_t kPatterns[] = {0x8000000000000000, 0xFFFFFFFFFFFFFFFF, 0x8000000000000001,
                                       0x8000008000000000, 0x8000008000000001, 0x8000000000000400,
                                       0x8000000000000401, 0xFFFFFF0000000000, 0xFFFFFFFFFFFFF800,
                                       0xC000000000000000, 0x4000000000000000, 0x0000000000000001,
                                       0x0000000000000000};
constexpr std::uint64_t kPairPatterns[] = {
    0x8000000000000000, 0xFFFFFFFFFFFFFFFF, 0x8000000000000001, 0x8000008000000000,
    0x8000000000000400, 0xC000000000000000, 0x4000000000000000, 0x0000000000000001};

template <std::size_t F, std::size_t P>
std::vector<Extended80> Operands(const std::uint16_t (&fields)[F],
                                 const std::uint64_t (&patterns)[P]) {
  std::vector<Extended80> operands;
  for (const std::uint16_t sign : {std::uint16_t{0}, Extended80::kSignBit})
    for (const std::uint16_t field : fields)
      for (const std::uint64_t pattern : patterns)
        operands.push_back(Extended80::FromBits(static_cast<std::uint16_t>(sign | field), pattern));
  return operands;
}

// Integer edges of each width, and floats and doubles at the ends of their
// range with fraction patterns.
constexpr std::uint32_t kInt32s[] = {0,          1,          0xFFFFFFFF, 0x7FFFFFFF, 0x80000000,
                                     0x00FFFFFF, 0x01000001, 0xFF000001, 0x80000001, 0x40000000};
constexpr std::uint16_t kInt16s[] = {0, 1, 0xFFFF, 0x7FFF, 0x8000, 0x8001, 0x00FF, 0x4000};
constexpr std::uint64_t kInt64s[] = {0,
                                     1,
                                     ~0ULL,
                                     0x7FFFFFFFFFFFFFFF,
                                     0x8000000000000000,
                                     0x8000000000000001,
                                     0x0020000000000001,
                                     0xFFFFFFFFFFFFFC01,
                                     0x4000000000000000};

std::vector<std::uint64_t> Doubles() {
  std::vector<std::uint64_t> doubles;
  constexpr std::uint64_t kExponents[] = {0, 1, 2, 0x3FE, 0x3FF, 0x7FE, 0x7FF};
  constexpr std::uint64_t kFractions[] = {0, 1, 0x000FFFFFFFFFFFFF, 0x0008000000000000,
                                          0x0004000000000000};
  for (const std::uint64_t sign : {0ULL, 1ULL << 63})
    for (const std::uint64_t exponent : kExponents)
      for (const std::uint64_t fraction : kFractions)
        doubles.push_back(sign | exponent << 52 | fraction);
  return doubles;
}

std::vector<std::uint64_t> Floats() {
  std::vector<std::uint64_t> floats;
  constexpr std::uint64_t kExponents[] = {0, 1, 2, 0x7E, 0x7F, 0xFE, 0xFF};
  constexpr std::uint64_t kFractions[] = {0, 1, 0x7FFFFF, 0x400000, 0x200000};
  for (const std::uint64_t sign : {0ULL, 1ULL << 31})
    for (const std::uint64_t exponent : kExponents)
      for (const std::uint64_t fraction : kFractions)
        floats.push_back(sign | exponent << 23 | fraction);
  return floats;
}

// The memory operands of a load.
std::vector<std::uint64_t> MemoryOperands(Op op) {
  switch (op) {
    case Op::FromI16:
      return {std::begin(kInt16s), std::end(kInt16s)};
    case Op::FromI32:
      return {std::begin(kInt32s), std::end(kInt32s)};
    case Op::FromI64:
      return {std::begin(kInt64s), std::end(kInt64s)};
    case Op::FromF32:
      return Floats();
    default:
      return Doubles();
  }
}

}  // namespace

void ForEachSystematicCase(const std::function<void(const Case&)>& visit) {
  const std::vector<Extended80> singles = Operands(kFields, kPatterns);
  const std::vector<Extended80> pairs = Operands(kPairFields, kPairPatterns);
  for (const auto& [opName, op] : kOperations) {
    if (Transcendental(op)) continue;  // their table is the transcendental mix's
    const int operands = FormOf(op).operands;
    const std::vector<std::uint64_t> memory =
        operands == 0 ? MemoryOperands(op) : std::vector<std::uint64_t>{};
    for (const auto& [precisionName, precision] : kPrecisions)
      for (const auto& [roundingName, rounding] : kRoundings) {
        Case c{};
        c.op = op;
        c.precision = precision;
        c.rounding = rounding;
        if (operands == 0) {
          for (const std::uint64_t bits : memory) {
            c.raw = bits;
            visit(c);
          }
        } else if (operands == 1) {
          for (const Extended80 a : singles) {
            c.a = a;
            visit(c);
          }
        } else {
          for (const Extended80 a : pairs)
            for (const Extended80 b : pairs) {
              c.a = a;
              c.b = b;
              visit(c);
            }
        }
      }
  }
}

}  // namespace conformance
