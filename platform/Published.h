#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Control.h"
#include "platform/Form.h"
#include "platform/Object.h"

namespace platform {

// What a form class exposes to its stored layout, by name: the fields that
// receive the created controls and the methods that events may name.
struct PublishedField {
  std::string name;
  std::string_view className;
  std::function<void(TForm&, TControl*)> assign;
};

struct PublishedMethod {
  std::string name;
  std::function<void(TForm&, TObject*)> call;
};

struct PublishedMembers {
  std::string_view className;
  std::vector<PublishedField> fields;
  std::vector<PublishedMethod> methods;
};

template <class Form, class Control>
PublishedField Field(std::string name, Control* Form::*member) {
  return {std::move(name), Control::kClassName, [member](TForm& form, TControl* control) {
            static_cast<Form&>(form).*member = static_cast<Control*>(control);
          }};
}

template <class Form>
PublishedMethod Method(std::string name, void (Form::*method)(TObject*)) {
  return {std::move(name),
          [method](TForm& form, TObject* sender) { (static_cast<Form&>(form).*method)(sender); }};
}

}  // namespace platform
