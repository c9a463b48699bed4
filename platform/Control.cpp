/*
 * Applies stored layout properties to a control and keeps it placed as its parent resizes.
 * SetProperty runs while the layout is read; Loaded then records the finished placement in
 * design_, and later Realign calls compute from that record.
 */
#include "platform/Control.h"

#include "platform/PropertyValue.h"

namespace platform {

void TControl::SetProperty(const PropertyValue& value, const EventBinder&) {
  const std::string& name = value.Name();
  // Starts from the current bounds, so setting one edge or size keeps the other three.
  Rect bounds = BoundsRect();
  if (name == "Left") {
    bounds.left = value.IntegerIn(-kMaxCoordinate, kMaxCoordinate);
  } else if (name == "Top") {
    bounds.top = value.IntegerIn(-kMaxCoordinate, kMaxCoordinate);
  } else if (name == "Width" || name == "Height") {
    (name == "Width" ? bounds.width : bounds.height) = value.IntegerIn(0, kMaxCoordinate);
  } else if (name == "Align") {
    static constexpr std::pair<const char*, TAlign> kNames[] = {
        {"alNone", TAlign::alNone},
        {"alRight", TAlign::alRight},
    };
    align_ = value.OneOf(kNames);
    return;
  } else if (name == "Anchors") {
    static constexpr std::pair<const char*, TAnchorKind> kNames[] = {
        {"akLeft", akLeft}, {"akTop", akTop}, {"akRight", akRight}, {"akBottom", akBottom}};
    // Starts empty, so the stored set replaces the default left and top anchors: akTop with
    // akRight gives 6.
    TAnchors anchors = 0;
    for (const std::string& member : value.Set()) {
      bool known = false;
      for (const auto& [text, kind] : kNames)
        if (member == text) {
          anchors |= kind;
          known = true;
        }
      if (!known) value.Reject("'" + member + "' is not an anchor");
    }
    anchors_ = anchors;
    return;
  } else if (name == "TabOrder") {
    tabOrder_ = value.IntegerIn(0, kMaxCoordinate);
    return;
  } else if (name == "ParentFont") {
    parentFont_ = value.Boolean();
    return;
  } else if (name.starts_with("Font.")) {
    font_.SetProperty(value.Nested(name.substr(5)));
    // A font property of its own detaches the control from the parent's font; otherwise Loaded
    // would not apply font_.
    parentFont_ = false;
    return;
  } else {
    value.Unknown(ClassName());
  }
  SetBounds(bounds);
}

void TControl::Loaded(Size parentClient) {
  if (!parentFont_) native_->SetFont(font_);
  // Must be recorded before Realign changes the bounds; repeated resizes then do not build up
  // errors.
  design_ = {BoundsRect(), parentClient, align_, anchors_};
  Realign(parentClient);
}

void TControl::Realign(Size parentClient) { SetBounds(platform::Realign(design_, parentClient)); }

}  // namespace platform
