/*
 * Presents a native memo as a list of lines without keeping a copy: reads ask the memo for its
 * lines afresh, and writes go straight to it.
 */
#include "platform/Strings.h"

#include <stdexcept>

#include "platform/Native.h"

namespace platform {

void TStrings::Clear() { memo_.Clear(); }

void TStrings::Append(const std::string& line) { memo_.Append(line); }

int TStrings::Count() const { return static_cast<int>(memo_.Lines().size()); }

std::string TStrings::Strings(int index) const {
  // Fetches all the lines to return one, so a loop over many indexes is cheaper on ToVector.
  const std::vector<std::string> lines = memo_.Lines();
  if (index < 0 || index >= static_cast<int>(lines.size()))
    throw std::out_of_range("line " + std::to_string(index) + " of " +
                            std::to_string(lines.size()));
  return lines[static_cast<std::size_t>(index)];
}

std::vector<std::string> TStrings::ToVector() const { return memo_.Lines(); }

void TStrings::Assign(const std::vector<std::string>& lines) {
  // Without clearing first, the new lines would follow the old ones.
  Clear();
  for (const std::string& line : lines) Append(line);
}

}  // namespace platform
