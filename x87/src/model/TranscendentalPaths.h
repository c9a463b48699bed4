#pragma once

// fpatan, f2xm1, fyl2x and fyl2xp1 each evaluate fast first, on 128-bit
// fixed-point numbers with an error bound, and exactly (at 128 fraction
// bits and wider) only where that bound does not decide the rounding. Both
// give the correctly rounded value, so they agree bit for bit; these
// entries take one path alone, for the test that holds them to it. So do
// the variants that round the log or the ratio to 68 bits first: the fast
// evaluation rounds that intermediate only where its bound decides it.
#include <optional>

#include "x87/ControlWord.h"
#include "x87/Extended80.h"
#include "x87/X87Engine.h"

namespace x87::model {

enum class Path {
  FastFirst,  // as the instructions run: the exact evaluation where the fast one is undecided
  FastOnly,   // nothing where the fast evaluation is undecided
  ExactOnly,  // the exact evaluation alone
};

// An evaluation by `path`: `fast(decided)` first, `exact()` where it
// leaves the rounding open, `denormal` joined to the flags of either.
// `decided` false only where the path is FastOnly and the fast evaluation
// left it open. Inline in each function's entries: no optional result
// between the steps.
template <class Fast, class Exact>
[[gnu::always_inline]] inline ExtendedResult ByPath(Path path, X87Flags denormal, bool& decided,
                                                    Fast fast, Exact exact) {
  if (path != Path::ExactOnly) {
    ExtendedResult r = fast(decided);
    if (decided || path == Path::FastOnly) {
      r.flags = r.flags | denormal;
      return r;
    }
  }
  decided = true;
  ExtendedResult r = exact();
  r.flags = r.flags | denormal;
  return r;
}

// As in Transcendental.h; special operands are the same on every path.
std::optional<ExtendedResult> Arctangent(Extended80 y, Extended80 x, ControlWord word, int bias,
                                         Path path);
std::optional<ExtendedResult> TwoToXMinusOne(Extended80 x, ControlWord word, int bias, Path path);
std::optional<ExtendedResult> YLog2X(Extended80 y, Extended80 x, ControlWord word, Path path);
std::optional<ExtendedResult> YLog2XPlus1(Extended80 y, Extended80 x, ControlWord word, Path path);
// As in LogRoundedFirst.h and ArctangentRoundedRatio.h.
std::optional<ExtendedResult> YLog2XOfRoundedLog(Extended80 y, Extended80 x, ControlWord word,
                                                 Path path);
std::optional<ExtendedResult> YLog2XPlus1OfRoundedLog(Extended80 y, Extended80 x,
                                                      ControlWord word, Path path);
std::optional<ExtendedResult> ArctangentOfRoundedRatio(Extended80 y, Extended80 x,
                                                       ControlWord word, Path path);

}  // namespace x87::model
