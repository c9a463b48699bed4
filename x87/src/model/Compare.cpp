/*
 * Instantiates the branch-free key compare twice, the two differing only in whether quiet NaNs
 * raise invalid.
 */
#include "model/Compare.h"

#include "model/Arithmetic.h"

namespace x87::model {

ComparisonResult Compare(Extended80 a, Extended80 b) { return CompareEncodings<true>(a, b); }

ComparisonResult UnorderedCompare(Extended80 a, Extended80 b) {
  return CompareEncodings<false>(a, b);
}

}  // namespace x87::model
