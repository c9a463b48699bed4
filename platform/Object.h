#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  virtual std::string_view ClassName() const = 0;
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

 private:
  std::string name_;
};

// An event handler: a method of the form, given the object that raised it.
using TNotifyEvent = std::function<void(TObject* Sender)>;

}  // namespace platform
