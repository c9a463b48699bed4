#pragma once

#include <cstdint>
#include <string_view>

#include "numeric/ControlWord.h"
#include "numeric/Extended80.h"
#include "numeric/X87Flags.h"

namespace numeric {

struct ExtendedResult {
  Extended80 value;
  X87Flags flags;
};

struct Int64Result {
  std::int64_t value;
  X87Flags flags;
};

enum class Comparison { Less, Equal, Greater, Unordered };

struct ComparisonResult {
  Comparison outcome;
  X87Flags flags;
};

// One x87 unit: each operation runs under the control word it is given with
// every exception masked, and returns the masked result with the flags it
// raised, as the hardware reports them. Deciding which flags fail is the
// caller's business. The unit's own standing control word is left as it was.
class X87Engine {
 public:
  virtual ~X87Engine() = default;

  virtual std::string_view Name() const = 0;

  // Put the unit in its power-on state (control word 037F, no flags).
  virtual void Reset() = 0;
  virtual ControlWord CurrentControlWord() const = 0;
  virtual void LoadControlWord(ControlWord word) = 0;

  virtual ExtendedResult LoadInt32(std::int32_t n, ControlWord word) const = 0;
  virtual ExtendedResult LoadDouble(std::uint64_t bits, ControlWord word) const = 0;
  virtual ExtendedResult Add(Extended80 a, Extended80 b, ControlWord word) const = 0;
  virtual ExtendedResult Subtract(Extended80 a, Extended80 b, ControlWord word) const = 0;
  virtual ExtendedResult Multiply(Extended80 a, Extended80 b, ControlWord word) const = 0;
  virtual ExtendedResult Divide(Extended80 a, Extended80 b, ControlWord word) const = 0;
  // The ordered compare: any NaN operand raises invalid.
  virtual ComparisonResult Compare(Extended80 a, Extended80 b, ControlWord word) const = 0;
  virtual ExtendedResult RoundToIntegral(Extended80 x, ControlWord word) const = 0;
  // Out of range or NaN raises invalid and gives 8000000000000000.
  virtual Int64Result StoreInt64(Extended80 x, ControlWord word) const = 0;
};

}  // namespace numeric
