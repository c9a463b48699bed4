#pragma once

#include <string>
#include <vector>

#include "probes/LineSink.h"

class QPlainTextEdit;

namespace platform {

// The lines of a memo, read and written one line at a time.
class TStrings final : public probes::LineSink {
 public:
  explicit TStrings(QPlainTextEdit& editor) : editor_(editor) {}

  void Clear() override;
  // Adds the line at the end and scrolls it into view.
  void Append(const std::string& line) override;

  int Count() const;
  std::string Strings(int index) const;
  std::vector<std::string> ToVector() const;
  void Assign(const std::vector<std::string>& lines);

 private:
  QPlainTextEdit& editor_;
};

}  // namespace platform
