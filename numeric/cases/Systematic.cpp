/*
 * Combines fixed lists of edge-case operands with every listed operation, precision and rounding,
 * and hands each combination to a visitor. Nothing is random, so the cases and their order repeat
 * from run to run. One-operand operations on extended values draw on the long lists; two-operand
 * ones pair a shorter list with itself, because the number of pairs grows with the square.
 * Expected outcomes are left empty.
 */
#include "numeric/cases/Systematic.h"

#include <vector>

#include "numeric/ControlLists.h"

namespace numeric::cases {
namespace {

// Biased exponent fields: 0 (zeros, denormals), 1 and 2 (the smallest
// normals), around 1 (3FFE-4000), the largest (7FFD, 7FFE), 7FFF
// (infinities, NaNs), and the ends of the double and single ranges
// (2^-1022, 2^-1023, 2^-1074, 2^1023; 2^-126, 2^-149, 2^127).
constexpr std::uint16_t kFields[] = {0x0000, 0x0001, 0x0002, 0x3FFE, 0x3FFF, 0x4000,
                                     0x7FFD, 0x7FFE, 0x7FFF, 0x3C01, 0x3C00, 0x3BCD,
                                     0x43FE, 0x3F81, 0x3F6A, 0x407E};
// A subset of kFields: 9 fields, 8 patterns and 2 signs make 144 operands, hence 20736 ordered
// pairs for each operation and control setting.
constexpr std::uint16_t kPairFields[] = {0x0000, 0x0001, 0x3FFE, 0x3FFF, 0x4000,
                                         0x7FFE, 0x7FFF, 0x3C01, 0x3F81};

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
  // Every field meets every pattern, even where the encoding is unsupported: 3FFF with
  // 4000000000000000 has its integer bit clear. The full lists give 2 * 16 * 13 = 416 operands.
  for (const std::uint16_t sign : {std::uint16_t{0}, Extended80::kSignBit})
    for (const std::uint16_t field : fields)
      for (const std::uint64_t pattern : patterns)
        operands.push_back(Extended80::FromBits(static_cast<std::uint16_t>(sign | field), pattern));
  return operands;
}

// int32 edges, and doubles at the ends of their range with fraction patterns.
constexpr std::uint32_t kInt32s[] = {0,          1,          0xFFFFFFFF, 0x7FFFFFFF, 0x80000000,
                                     0x00FFFFFF, 0x01000001, 0xFF000001, 0x80000001, 0x40000000};
std::vector<std::uint64_t> Doubles() {
  std::vector<std::uint64_t> doubles;
  // Zero and denormals, the two smallest normal exponents, those of 0.5 and 1.0, the largest
  // finite one, and infinities and NaNs.
  constexpr std::uint64_t kExponents[] = {0, 1, 2, 0x3FE, 0x3FF, 0x7FE, 0x7FF};
  // Under exponent 7FF, fraction 0 is an infinity, 0008000000000000 a quiet NaN and
  // 0004000000000000 a signalling one.
  constexpr std::uint64_t kFractions[] = {0, 1, 0x000FFFFFFFFFFFFF, 0x0008000000000000,
                                          0x0004000000000000};
  // The shift binds tighter than the ors: exponent 3FF with fraction 0 gives 3FF0000000000000,
  // which is 1.0. There are 2 * 7 * 5 = 70 doubles.
  for (const std::uint64_t sign : {0ULL, 1ULL << 63})
    for (const std::uint64_t exponent : kExponents)
      for (const std::uint64_t fraction : kFractions)
        doubles.push_back(sign | exponent << 52 | fraction);
  return doubles;
}

}  // namespace

// The operation varies slowest, then precision, then rounding, then the operands.
void ForEachSystematicCase(const std::function<void(const Case&)>& visit) {
  const std::vector<Extended80> singles = Operands(kFields, kPatterns);
  const std::vector<Extended80> pairs = Operands(kPairFields, kPairPatterns);
  const std::vector<std::uint64_t> doubles = Doubles();
  for (const auto& [opName, op] : kOperations)
    for (const auto& [precisionName, precision] : kPrecisions)
      for (const auto& [roundingName, rounding] : kRoundings) {
        // One Case is reused for all operands under a control setting, so a visitor that keeps a
        // case must copy it rather than hold the reference.
        Case c{};
        c.op = op;
        c.precision = precision;
        c.rounding = rounding;
        // Widenings take their operand from raw and leave a and b at their initial values.
        if (op == Op::FromI32) {
          for (const std::uint32_t n : kInt32s) {
            c.raw = n;
            visit(c);
          }
        } else if (op == Op::FromF64) {
          for (const std::uint64_t bits : doubles) {
            c.raw = bits;
            visit(c);
          }
        } else if (!Binary(op)) {
          for (const Extended80 a : singles) {
            c.a = a;
            visit(c);
          }
        } else {
          // Both orders of a pair occur, and each operand also meets itself, which covers exact
          // cancellation and equal comparison.
          for (const Extended80 a : pairs)
            for (const Extended80 b : pairs) {
              c.a = a;
              c.b = b;
              visit(c);
            }
        }
      }
}

}  // namespace numeric::cases
