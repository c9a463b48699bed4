#pragma once

#include "platform/Object.h"

namespace platform {

class PropertyValue;

// Turns an event property's value, a method name, into a handler on the form
// being read; rejects a name the form class does not publish.
class EventBinder {
 public:
  virtual ~EventBinder() = default;
  virtual TNotifyEvent Bind(const PropertyValue& value) const = 0;
};

}  // namespace platform
