#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Colors.h"
#include "platform/Control.h"
#include "platform/EventBinder.h"
#include "platform/Font.h"
#include "platform/Geometry.h"
#include "platform/Icon.h"
#include "platform/Native.h"
#include "platform/Object.h"

namespace platform {

class PropertyValue;

enum class TPosition : std::uint8_t { poDesigned, poMainFormCenter };

// A top-level window built from a stored layout. It owns its controls; its
// client area is what the controls are placed in.
class TForm : public TObject {
 public:
  // The application must be initialised first: the form's window is the toolkit's.
  TForm();
  ~TForm() override;

  std::string Caption() const { return native_->Caption(); }
  int ClientWidth() const { return native_->ClientSize().width; }
  int ClientHeight() const { return native_->ClientSize().height; }
  void SetClientSize(Size size);
  // The outer window, frame included, in screen coordinates.
  Rect FrameRect() const { return native_->FrameRect(); }
  Point DesignPosition() const { return design_; }
  TPosition Position() const { return position_; }
  TColor Color() const { return color_; }
  const TFont& Font() const { return font_; }
  const TIcon& Icon() const { return icon_; }
  int PixelsPerInch() const { return pixelsPerInch_; }
  int TextHeight() const { return textHeight_; }
  bool OldCreateOrder() const { return oldCreateOrder_; }

  const std::vector<std::unique_ptr<TControl>>& Controls() const { return controls_; }
  void InsertControl(std::unique_ptr<TControl> control);
  // The controls in the order Tab visits them.
  std::vector<TControl*> TabSequence() const;

  void SetProperty(const PropertyValue& value, const EventBinder& events);
  // After the whole layout is read: fonts, colours, tab order, alignment.
  void Loaded();

  void Show();
  // Puts the window where Position says. The backend calls it again when it
  // learns the frame's size only once the window is shown.
  void PlaceOnScreen();
  // The backend's report that the client area has a new size.
  void ClientResized();

  NativeForm& Native() const { return *native_; }

 private:
  // Declared first: the controls' windows go before the form's.
  std::unique_ptr<NativeForm> native_;
  std::vector<std::unique_ptr<TControl>> controls_;
  Point design_;
  TPosition position_ = TPosition::poDesigned;
  TColor color_ = TColor::clBtnFace;
  TFont font_;
  TIcon icon_;
  int pixelsPerInch_ = 96;
  int textHeight_ = 13;
  bool oldCreateOrder_ = false;
  bool loaded_ = false;
  bool placed_ = false;
};

}  // namespace platform
