/*
 * Converts between a toolkit's single text and a list of lines, with oneEmptyLine_ carrying the
 * one fact an empty text cannot show.
 */
#include "platform/MemoLines.h"

namespace platform {

std::vector<std::string> MemoLines::Of(std::string_view text, std::string_view lineBreak) const {
  std::vector<std::string> lines;
  if (text.empty()) {
    if (oneEmptyLine_) lines.emplace_back();
    return lines;
  }
  // A trailing break yields a last empty line: "a", break gives "a" and "". lineBreak must not be
  // empty, or start would never advance.
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(lineBreak, start);
    lines.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return lines;
    start = end + lineBreak.size();
  }
}

std::optional<std::string> MemoLines::ToAppend(bool textEmpty, const std::string& line,
                                               std::string_view lineBreak) {
  if (textEmpty && !oneEmptyLine_ && line.empty()) {
    oneEmptyLine_ = true;
    return std::nullopt;
  }
  // After one empty line, appending "a" adds a break and "a", which reads back as "" and "a".
  std::string added = textEmpty && !oneEmptyLine_ ? std::string() : std::string(lineBreak);
  added += line;
  oneEmptyLine_ = false;
  return added;
}

}  // namespace platform
