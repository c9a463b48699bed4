#pragma once

#include <memory>
#include <string_view>

#include "platform/Control.h"

namespace platform {

class TForm;

// The control classes a layout may name; nullptr for any other name.
std::unique_ptr<TControl> CreateControl(std::string_view className, TForm& owner);

}  // namespace platform
