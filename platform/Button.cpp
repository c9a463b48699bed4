#include "platform/Button.h"

#include <QPushButton>

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/PropertyValue.h"

namespace platform {

TButton::TButton(TForm& owner) : TControl(new QPushButton(owner.Widget())) {
  button_ = static_cast<QPushButton*>(Widget());
  button_->setAutoDefault(false);
  // A click from the user arrives through the event loop, which must never
  // see an exception: the application reports it and carries on.
  QObject::connect(button_, &QPushButton::clicked,
                   [this] { Application->Dispatch([this] { Click(); }); });
}

std::string TButton::Caption() const { return button_->text().toStdString(); }
void TButton::SetCaption(const std::string& caption) {
  button_->setText(QString::fromStdString(caption));
}

void TButton::Click() {
  if (OnClick) OnClick(this);
}

void TButton::SetProperty(const PropertyValue& value, const EventBinder& events) {
  if (value.Name() == "Caption") {
    SetCaption(value.String());
  } else if (value.Name() == "OnClick") {
    OnClick = events.Bind(value);
  } else {
    TControl::SetProperty(value, events);
  }
}

}  // namespace platform
