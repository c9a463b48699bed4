#pragma once

#include "platform/Anchoring.h"
#include "platform/EventBinder.h"
#include "platform/Font.h"
#include "platform/Geometry.h"
#include "platform/Object.h"

class QWidget;

namespace platform {

class PropertyValue;

// A child control of a form: bounds in the form's client area, alignment,
// anchors, tab order and font. It owns its toolkit widget.
class TControl : public TObject {
 public:
  ~TControl() override;

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  Rect BoundsRect() const;
  void SetBounds(Rect bounds);

  TAlign Align() const { return align_; }
  TAnchors Anchors() const { return anchors_; }
  int TabOrder() const { return tabOrder_; }
  const TFont& Font() const { return font_; }
  bool ParentFont() const { return parentFont_; }

  // Applies one stored property; throws LayoutError for an unknown one.
  virtual void SetProperty(const PropertyValue& value, const EventBinder& events);

  // Called once the whole layout is read, with the parent's client size.
  void Loaded(Size parentClient);
  // Follows the parent's client size by the alignment and anchors.
  void Realign(Size parentClient);

  QWidget* Widget() const { return widget_; }

 protected:
  explicit TControl(QWidget* widget) : widget_(widget) {}

 private:
  QWidget* widget_;
  TAlign align_ = TAlign::alNone;
  TAnchors anchors_ = akLeft | akTop;
  int tabOrder_ = -1;
  TFont font_;
  bool parentFont_ = true;
  DesignPlacement design_;
};

}  // namespace platform
