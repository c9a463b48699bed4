#pragma once

#include <string>

#include "platform/Control.h"

class QPushButton;

namespace platform {

class TForm;

class TButton final : public TControl {
 public:
  static constexpr std::string_view kClassName = "TButton";
  explicit TButton(TForm& owner);

  std::string_view ClassName() const override { return kClassName; }
  std::string Caption() const;
  void SetCaption(const std::string& caption);

  TNotifyEvent OnClick;
  // Runs OnClick with this button as the sender; a failure goes to the caller.
  void Click();

  void SetProperty(const PropertyValue& value, const EventBinder& events) override;

 private:
  QPushButton* button_;
};

}  // namespace platform
