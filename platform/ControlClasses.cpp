/*
 * Creates controls by class name from a table pairing each name with a factory function. A further
 * class needs an entry in kClasses and a constructor taking the owning form.
 */
#include "platform/ControlClasses.h"

#include "platform/Button.h"
#include "platform/Memo.h"

namespace platform {
namespace {

template <class Control>
std::unique_ptr<TControl> Make(TForm& owner) {
  return std::make_unique<Control>(owner);
}

struct ControlClass {
  std::string_view name;
  std::unique_ptr<TControl> (*create)(TForm&);
};

constexpr ControlClass kClasses[] = {
    {TButton::kClassName, Make<TButton>},
    {TMemo::kClassName, Make<TMemo>},
};

}  // namespace

std::unique_ptr<TControl> CreateControl(std::string_view className, TForm& owner) {
  for (const ControlClass& c : kClasses)
    if (c.name == className) return c.create(owner);
  return nullptr;
}

}  // namespace platform
