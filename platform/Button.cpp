#include "platform/Button.h"

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/PropertyValue.h"

namespace platform {

// A click from the user arrives through the event loop, which must never see
// an exception: the application reports it and carries on.
TButton::TButton(TForm& owner)
    : TButton(owner.Native().CreateButton([this] { Application->Dispatch([this] { Click(); }); })) {
}

TButton::TButton(std::unique_ptr<NativeButton> native)
    : TControl(std::move(native)), button_(static_cast<NativeButton*>(&Native())) {}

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
