#include "platform/Memo.h"

#include <QPlainTextEdit>

#include "platform/Form.h"
#include "platform/PropertyValue.h"

namespace platform {

TMemo::TMemo(TForm& owner)
    : TControl(new QPlainTextEdit(owner.Widget())),
      Lines(&lines_),
      editor_(static_cast<QPlainTextEdit*>(Widget())),
      lines_(*editor_) {
  editor_->setFrameShape(QFrame::StyledPanel);
  editor_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  editor_->setTabChangesFocus(true);
  editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  editor_->setReadOnly(false);
}

void TMemo::SetProperty(const PropertyValue& value, const EventBinder& events) {
  if (value.Name() == "Lines.Strings") {
    lines_.Assign(value.Strings());
  } else {
    TControl::SetProperty(value, events);
  }
}

}  // namespace platform
