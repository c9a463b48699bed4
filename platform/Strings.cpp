#include "platform/Strings.h"

#include <QPlainTextEdit>
#include <QTextBlock>

namespace platform {

void TStrings::Clear() { editor_.clear(); }

void TStrings::Append(const std::string& line) {
  if (editor_.document()->isEmpty()) {
    // appendPlainText would keep the empty first line of a cleared memo.
    editor_.setPlainText(QString::fromStdString(line));
    editor_.moveCursor(QTextCursor::End);
    editor_.ensureCursorVisible();
  } else {
    editor_.appendPlainText(QString::fromStdString(line));
  }
}

int TStrings::Count() const {
  const QTextDocument* document = editor_.document();
  return document->isEmpty() ? 0 : document->blockCount();
}

std::string TStrings::Strings(int index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("line " + std::to_string(index) + " of " + std::to_string(Count()));
  return editor_.document()->findBlockByNumber(index).text().toStdString();
}

std::vector<std::string> TStrings::ToVector() const {
  std::vector<std::string> lines;
  for (int i = 0; i < Count(); ++i) lines.push_back(Strings(i));
  return lines;
}

void TStrings::Assign(const std::vector<std::string>& lines) {
  Clear();
  for (const std::string& line : lines) Append(line);
}

}  // namespace platform
