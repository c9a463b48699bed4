#pragma once

#include <string>
#include <string_view>

#include "platform/Form.h"
#include "platform/Published.h"

namespace platform {

// Builds `form` from form-stream text: the root object must be of the form's
// class; each child is created by class name, given its properties, and
// bound to the published field of its name; events are bound to published
// methods. Throws LayoutError naming the line and the name at the first fault.
void ReadForm(TForm& form, const PublishedMembers& published, std::string_view text,
              const std::string& source);

}  // namespace platform
