#pragma once

#include "x87/X87Engine.h"

namespace x87 {

// A series of operations on one engine. The hardware engine saves the
// standing control word and clears the flags once when the series opens,
// loads each operation's working word only when it changes, and on the way
// out, failures included, clears the flags before the standing word returns,
// so nothing unmasked is ever left pending. The model keeps the same rules.
class X87Series {
 public:
  X87Series(const X87Engine& engine, SeriesFlags flags) : engine_(engine) {
    engine_.OpenSeries(flags);
  }
  ~X87Series() { engine_.CloseSeries(); }
  // With SeriesFlags::Accumulated, every flag raised since the series opened.
  X87Flags Flags() const { return engine_.AccumulatedFlags(); }
  X87Series(const X87Series&) = delete;
  X87Series& operator=(const X87Series&) = delete;

 private:
  const X87Engine& engine_;
};

}  // namespace x87
