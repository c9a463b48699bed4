#pragma once

#include <memory>

#include "platform/Control.h"
#include "platform/Strings.h"

namespace platform {

class TForm;

// A multi-line text box: bordered, wrapping, Enter breaks the line, Tab moves
// the focus on, no scroll bars, editable.
class TMemo final : public TControl {
 public:
  static constexpr std::string_view kClassName = "TMemo";
  explicit TMemo(TForm& owner);

  std::string_view ClassName() const override { return kClassName; }
  TStrings* const Lines;

  void SetProperty(const PropertyValue& value, const EventBinder& events) override;
  // Named after the control for assistive technology ("Memo1").
  void Loaded(Size parentClient) override;

 private:
  explicit TMemo(std::unique_ptr<NativeMemo> native);
  NativeMemo& memo_;
  TStrings lines_;
};

}  // namespace platform
