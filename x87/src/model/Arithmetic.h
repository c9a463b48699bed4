#pragma once

#include <cstdint>

#include "ProcessorRules.h"
#include "model/Examine.h"
#include "model/Load.h"
#include "model/Sign.h"
#include "x87/ControlWord.h"
#include "x87/X87Engine.h"
#include "x87/x87.h"

namespace x87::model {

// The x87's operations, exactly, with every exception masked. Each rounds
// its exact result once under the control word's precision and rounding.
ExtendedResult LoadDouble(std::uint64_t bits);
ExtendedResult Add(Extended80 a, Extended80 b, ControlWord word);
ExtendedResult Subtract(Extended80 a, Extended80 b, ControlWord word);
ExtendedResult Multiply(Extended80 a, Extended80 b, ControlWord word);
ExtendedResult Divide(Extended80 a, Extended80 b, ControlWord word);
// Precision control does not apply to these three.
ComparisonResult Compare(Extended80 a, Extended80 b);
ExtendedResult RoundToIntegral(Extended80 x, ControlWord word);
Int64Result StoreInt64(Extended80 x, ControlWord word);

ExtendedResult LoadFloat(std::uint32_t bits);
ExtendedResult SquareRoot(Extended80 x, ControlWord word);
// The stores round by the rounding control alone.
StoreResult StoreFloat(Extended80 x, ControlWord word);
StoreResult StoreDouble(Extended80 x, ControlWord word);
// The same with tininess as given (the two above: as kAmdZen3's).
StoreResult StoreFloat(Extended80 x, ControlWord word, Tininess tininess);
StoreResult StoreDouble(Extended80 x, ControlWord word, Tininess tininess);
// Signed integers, rounded by the control word or truncated toward zero.
StoreResult StoreInt16(Extended80 x, ControlWord word);
StoreResult StoreInt32(Extended80 x, ControlWord word);
StoreResult StoreTruncatedInt16(Extended80 x);
StoreResult StoreTruncatedInt32(Extended80 x);
StoreResult StoreTruncatedInt64(Extended80 x);
// Any of them by its width (16, 32 or 64 bits), as the unit decodes it.
StoreResult StoreInteger(Extended80 x, int bits, bool truncate, ControlWord word);
ComparisonResult UnorderedCompare(Extended80 a, Extended80 b);
// The quotient truncated (fprem) or rounded to nearest even (fprem1); an
// incomplete reduction as the rules say.
RemainderResult PartialRemainder(Extended80 a, Extended80 b, bool nearest,
                                 const ProcessorRules& rules = kAmdZen3);
// The same under the default rules with its condition codes as the status
// word holds them (C0 C3 C1 the quotient's low bits, C2 an incomplete
// reduction): the C interface's result, made here so that its call is a
// jump to this.
x87_result PartialRemainderWithStatus(Extended80 a, Extended80 b, bool nearest);
ExtendedResult Scale(Extended80 a, Extended80 b, ControlWord word);
ExtractResult Extract(Extended80 x);

// The same operations with the exact result multiplied by 2^bias before
// its one rounding: what the unit delivers on an unmasked overflow (bias
// -24576) or underflow (+24576).
ExtendedResult Add(Extended80 a, Extended80 b, ControlWord word, int bias);
ExtendedResult Subtract(Extended80 a, Extended80 b, ControlWord word, int bias);
ExtendedResult Multiply(Extended80 a, Extended80 b, ControlWord word, int bias);
ExtendedResult Divide(Extended80 a, Extended80 b, ControlWord word, int bias);
ExtendedResult Scale(Extended80 a, Extended80 b, ControlWord word, int bias);

}  // namespace x87::model
