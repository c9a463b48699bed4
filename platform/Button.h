#pragma once

#include <memory>
#include <string>

#include "platform/Control.h"

namespace platform {

class TForm;

class TButton final : public TControl {
 public:
  static constexpr std::string_view kClassName = "TButton";
  explicit TButton(TForm& owner);

  std::string_view ClassName() const override { return kClassName; }
  std::string Caption() const { return button_->Caption(); }
  void SetCaption(const std::string& caption) { button_->SetCaption(caption); }

  TNotifyEvent OnClick;
  // Runs OnClick with this button as the sender; a failure goes to the caller.
  void Click();

  void SetProperty(const PropertyValue& value, const EventBinder& events) override;

 private:
  explicit TButton(std::unique_ptr<NativeButton> native);
  NativeButton* button_;
};

}  // namespace platform
