#pragma once

#include <string>

#include "platform/Strings.h"
#include "probes/LineSink.h"

// A sequence's lines written into a memo: the program joins the toolkit
// layer, which knows nothing of the sequences, to the sink they write to.
class MemoSink final : public probes::LineSink {
 public:
  explicit MemoSink(platform::TStrings& lines) : lines_(lines) {}

  void Clear() override { lines_.Clear(); }
  void Append(const std::string& line) override { lines_.Append(line); }

 private:
  platform::TStrings& lines_;
};
