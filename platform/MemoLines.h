#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The line model both backends' text boxes keep. A toolkit's text cannot
// tell one empty line from none: both are the empty text. The model keeps
// which of the two it is, so that the lines read back are the lines appended.
class MemoLines {
 public:
  // The lines of the text, split where the toolkit breaks its lines.
  std::vector<std::string> Of(std::string_view text, std::string_view lineBreak) const;
  void Cleared() { oneEmptyLine_ = false; }
  // The text changed, by the user's hand or the program's.
  void Changed(bool textEmpty) {
    if (!textEmpty) oneEmptyLine_ = false;
  }
  // What to add at the end of the text to append `line`: the line, after a
  // line break where the text holds a line already; nothing where the empty
  // text now stands for one empty line.
  std::optional<std::string> ToAppend(bool textEmpty, const std::string& line,
                                      std::string_view lineBreak);

 private:
  bool oneEmptyLine_ = false;
};

}  // namespace platform
