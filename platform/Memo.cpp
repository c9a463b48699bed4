/*
 * Ties a native text box to the control layer: its lines go through lines_, and the other
 * properties go to TControl.
 */
#include "platform/Memo.h"

#include "platform/Form.h"
#include "platform/PropertyValue.h"

namespace platform {

TMemo::TMemo(TForm& owner) : TMemo(owner.Native().CreateMemo()) {}

// The cast holds because the window handed to TControl is a NativeMemo. memo_ must stay declared
// before lines_, which is built from it.
TMemo::TMemo(std::unique_ptr<NativeMemo> native)
    : TControl(std::move(native)),
      Lines(&lines_),
      memo_(static_cast<NativeMemo&>(Native())),
      lines_(memo_) {}

void TMemo::Loaded(Size parentClient) {
  TControl::Loaded(parentClient);
  memo_.SetAccessibleName(Name());
}

void TMemo::SetProperty(const PropertyValue& value, const EventBinder& events) {
  if (value.Name() == "Lines.Strings") {
    lines_.Assign(value.Strings());
  } else {
    TControl::SetProperty(value, events);
  }
}

}  // namespace platform
