#pragma once

#include <memory>

#include "platform/Anchoring.h"
#include "platform/EventBinder.h"
#include "platform/Font.h"
#include "platform/Geometry.h"
#include "platform/Native.h"
#include "platform/Object.h"

namespace platform {

class PropertyValue;

// A child control of a form: bounds in the form's client area, alignment,
// anchors, tab order and font. It owns its toolkit window.
class TControl : public TObject {
 public:
  int Left() const { return BoundsRect().left; }
  int Top() const { return BoundsRect().top; }
  int Width() const { return BoundsRect().width; }
  int Height() const { return BoundsRect().height; }
  Rect BoundsRect() const { return native_->Bounds(); }
  void SetBounds(Rect bounds) { native_->SetBounds(bounds); }

  TAlign Align() const { return align_; }
  TAnchors Anchors() const { return anchors_; }
  int TabOrder() const { return tabOrder_; }
  const TFont& Font() const { return font_; }
  bool ParentFont() const { return parentFont_; }

  // Applies one stored property; throws LayoutError for an unknown one.
  virtual void SetProperty(const PropertyValue& value, const EventBinder& events);

  // Called once the whole layout is read, with the parent's client size.
  virtual void Loaded(Size parentClient);
  // Follows the parent's client size by the alignment and anchors.
  void Realign(Size parentClient);

  NativeControl& Native() const { return *native_; }

 protected:
  explicit TControl(std::unique_ptr<NativeControl> native) : native_(std::move(native)) {}

 private:
  std::unique_ptr<NativeControl> native_;
  TAlign align_ = TAlign::alNone;
  TAnchors anchors_ = akLeft | akTop;
  int tabOrder_ = -1;
  TFont font_;
  bool parentFont_ = true;
  DesignPlacement design_;
};

}  // namespace platform
