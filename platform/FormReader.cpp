/*
 * Turns layout text into a live form, refusing a mismatch between the layout and the form's
 * published members in either direction. ReadForm parses the whole text first, sets the root's
 * properties, then makes each child, binds it to its field and hands it to the form. Event
 * properties are resolved on the way through PublishedEvents. Loaded runs last, once every
 * published field is known to have its object.
 */
#include "platform/FormReader.h"

#include <algorithm>
#include <set>

#include "platform/ControlClasses.h"
#include "platform/FormStream.h"
#include "platform/LayoutError.h"
#include "platform/PropertyValue.h"

namespace platform {
namespace {

class PublishedEvents final : public EventBinder {
 public:
  PublishedEvents(TForm& form, const PublishedMembers& published)
      : form_(form), published_(published) {}

  TNotifyEvent Bind(const PropertyValue& value) const override {
    const std::string& name = value.IdentifierName();
    // The handler refers to the form and to the method's entry in the table, not to this binder,
    // so it may outlive ReadForm; the form and the published table must outlive the handler.
    for (const PublishedMethod& method : published_.methods)
      if (method.name == name)
        return [&form = form_, &call = method.call](TObject* sender) { call(form, sender); };
    throw LayoutError(value.Source(), value.Line(),
                      std::string(published_.className) + " has no published method '" + name +
                          "' for " + value.FullName());
  }

 private:
  TForm& form_;
  const PublishedMembers& published_;
};

const PublishedField* FindField(const PublishedMembers& published, const std::string& name) {
  const auto found = std::find_if(published.fields.begin(), published.fields.end(),
                                  [&](const PublishedField& field) { return field.name == name; });
  return found == published.fields.end() ? nullptr : &*found;
}

}  // namespace

void ReadForm(TForm& form, const PublishedMembers& published, std::string_view text,
              const std::string& source) {
  const StreamObject root = ParseFormStream(text, source);
  if (root.className != published.className)
    throw LayoutError(source, root.line,
                      "the layout is of class '" + root.className + "', the form is " +
                          std::string(published.className));
  form.SetName(root.name);
  const PublishedEvents events(form, published);
  for (const StreamProperty& property : root.properties)
    form.SetProperty(PropertyValue(property, source, property.name), events);

  std::set<std::string> bound;
  for (const StreamObject& child : root.children) {
    auto control = CreateControl(child.className, form);
    if (!control)
      throw LayoutError(source, child.line,
                        "unknown class '" + child.className + "' for object '" + child.name + "'");
    // Layouts are one level deep: only the root's children are built.
    if (!child.children.empty())
      throw LayoutError(source, child.children.front().line,
                        child.className + " '" + child.name + "' cannot hold other objects");
    const PublishedField* field = FindField(published, child.name);
    if (field == nullptr)
      throw LayoutError(
          source, child.line,
          std::string(published.className) + " has no published field '" + child.name + "'");
    // Names must be unique, or the second control would take over the field of the first.
    if (!bound.insert(child.name).second)
      throw LayoutError(source, child.line, "a second object named '" + child.name + "'");
    // Checked before assign, so that a field declared for one class is not handed a control of
    // another.
    if (field->className != child.className)
      throw LayoutError(source, child.line,
                        "field '" + child.name + "' of " + std::string(published.className) +
                            " is a " + std::string(field->className) + ", the layout makes a " +
                            child.className);
    control->SetName(child.name);
    for (const StreamProperty& property : child.properties)
      control->SetProperty(PropertyValue(property, source, property.name), events);
    // The field gets a plain pointer and the form takes ownership next. Moving the unique_ptr does
    // not move the control, so the pointer stays good for as long as the form keeps it.
    field->assign(form, control.get());
    form.InsertControl(std::move(control));
  }
  // The reverse check: a field with no object would otherwise stay unassigned without notice.
  for (const PublishedField& field : published.fields)
    if (bound.count(field.name) == 0)
      throw LayoutError(source, root.line,
                        "published field '" + field.name + "' of " +
                            std::string(published.className) + " has no object in the layout");
  form.Loaded();
}

}  // namespace platform
