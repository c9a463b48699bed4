#include "platform/Memo.h"

#include "platform/Form.h"
#include "platform/PropertyValue.h"

namespace platform {

TMemo::TMemo(TForm& owner) : TMemo(owner.Native().CreateMemo()) {}

TMemo::TMemo(std::unique_ptr<NativeMemo> native)
    : TControl(std::move(native)), Lines(&lines_), lines_(static_cast<NativeMemo&>(Native())) {}

void TMemo::SetProperty(const PropertyValue& value, const EventBinder& events) {
  if (value.Name() == "Lines.Strings") {
    lines_.Assign(value.Strings());
  } else {
    TControl::SetProperty(value, events);
  }
}

}  // namespace platform
