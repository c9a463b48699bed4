/*
 * Holds a window's stored settings and its controls and passes them on to the toolkit's native
 * window. While a layout is read, SetProperty takes one value at a time: client size and caption
 * reach the native window at once, the rest waits in fields. Loaded then applies colours, font,
 * icon and tab order and aligns the controls; from then on size reports realign them. Show places
 * the window the first time, using the position kept earlier.
 */
#include "platform/Form.h"

#include <algorithm>

#include "platform/Application.h"
#include "platform/Placement.h"
#include "platform/PropertyValue.h"

namespace platform {

TForm::TForm() : native_(Application->Toolkit().CreateForm(*this)) {}

TForm::~TForm() { controls_.clear(); }

// A hidden window may hear of its new size only when shown; realign now.
void TForm::SetClientSize(Size size) {
  native_->SetClientSize(size);
  ClientResized();
}

void TForm::InsertControl(std::unique_ptr<TControl> control) {
  controls_.push_back(std::move(control));
}

// The stable sort keeps insertion order among controls with equal TabOrder.
std::vector<TControl*> TForm::TabSequence() const {
  std::vector<TControl*> sequence;
  for (const auto& control : controls_) sequence.push_back(control.get());
  std::stable_sort(sequence.begin(), sequence.end(), [](const TControl* a, const TControl* b) {
    return a->TabOrder() < b->TabOrder();
  });
  return sequence;
}

void TForm::SetProperty(const PropertyValue& value, const EventBinder&) {
  const std::string& name = value.Name();
  if (name == "Left") {
    design_.x = value.IntegerIn(-kMaxCoordinate, kMaxCoordinate);
  } else if (name == "Top") {
    design_.y = value.IntegerIn(-kMaxCoordinate, kMaxCoordinate);
  } else if (name == "ClientWidth" || name == "ClientHeight") {
    const int extent = value.IntegerIn(1, kMaxCoordinate);
    // Width and height arrive as separate properties, so the other one is read back and kept: at
    // 320x240, ClientWidth = 400 gives 400x240.
    Size size = native_->ClientSize();
    (name == "ClientWidth" ? size.width : size.height) = extent;
    native_->SetClientSize(size);
  } else if (name == "Caption") {
    native_->SetCaption(value.String());
  } else if (name == "Color") {
    color_ = ReadColor(value);
  } else if (name.starts_with("Font.")) {
    font_.SetProperty(value.Nested(name.substr(5)));
  } else if (name == "Position") {
    static constexpr std::pair<const char*, TPosition> kNames[] = {
        {"poDesigned", TPosition::poDesigned},
        {"poMainFormCenter", TPosition::poMainFormCenter},
    };
    position_ = value.OneOf(kNames);
  } else if (name == "PixelsPerInch") {
    // Sizes are logical pixels at 96 per inch; each backend scales them to the screen.
    if (value.Integer() != 96) value.Reject("layouts are read at 96 pixels per inch only");
    pixelsPerInch_ = 96;
  } else if (name == "TextHeight") {
    textHeight_ = value.IntegerIn(1, kMaxCoordinate);
  } else if (name == "OldCreateOrder") {
    oldCreateOrder_ = value.Boolean();
  } else if (name.starts_with("Icon.")) {
    icon_.SetProperty(value.Nested(name.substr(5)));
  } else {
    value.Unknown(ClassName());
  }
}

void TForm::Loaded() {
  native_->SetAppearance(color_, font_);
  if (!icon_.Empty()) native_->SetIcon(icon_);
  for (const auto& control : controls_) control->Loaded({ClientWidth(), ClientHeight()});
  std::vector<NativeControl*> tabs;
  for (TControl* control : TabSequence()) tabs.push_back(&control->Native());
  native_->SetTabOrder(tabs);
  // Set last: until here ClientResized returns early, so size changes made while the layout is
  // read do not realign controls that have not been through Loaded.
  loaded_ = true;
}

void TForm::ClientResized() {
  if (!loaded_) return;
  for (const auto& control : controls_) control->Realign({ClientWidth(), ClientHeight()});
}

void TForm::Show() {
  // Placed once only, so a later Show does not pull the window back from where it has been moved.
  if (!placed_) {
    PlaceOnScreen();
    placed_ = true;
  }
  native_->Show();
}

void TForm::PlaceOnScreen() {
  if (position_ == TPosition::poDesigned) {
    native_->MoveFrameTo(design_);
    return;
  }
  const TForm* main = Application->MainForm();
  const ScreenGeometry screens = Application->Toolkit().Screens();
  // The main form cannot be centred on itself, and there may be none; both cases fall back to the
  // primary screen.
  const Rect around = main != nullptr && main != this ? main->FrameRect() : screens.primary;
  const Rect frame = FrameRect();
  native_->MoveFrameTo(
      CentredPlacement({frame.width, frame.height}, around, screens.virtualDesktop));
}

}  // namespace platform
