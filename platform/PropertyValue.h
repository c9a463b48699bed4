#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FormStream.h"

namespace platform {

// One stored property as the component that applies it reads it: typed
// accessors that reject a value of the wrong kind with the line and the name.
// What a screen can hold: coordinates and sizes in pixels.
inline constexpr std::int32_t kMaxCoordinate = 32767;

class PropertyValue {
 public:
  PropertyValue(const StreamProperty& property, const std::string& source, std::string name)
      : property_(property), source_(source), name_(std::move(name)) {}

  // The property's name as the receiving component sees it ("Height" for "Font.Height").
  const std::string& Name() const { return name_; }
  const std::string& FullName() const { return property_.name; }
  int Line() const { return property_.line; }
  const std::string& Source() const { return source_; }

  PropertyValue Nested(std::string name) const { return {property_, source_, std::move(name)}; }

  std::int32_t Integer() const;
  // An integer from `low` to `high`; anything else is rejected, naming the range.
  std::int32_t IntegerIn(std::int32_t low, std::int32_t high) const;
  const std::string& String() const;
  const std::string& IdentifierName() const;
  bool Boolean() const;
  std::vector<std::string> Set() const;
  std::vector<std::string> Strings() const;
  const std::vector<std::uint8_t>& Bytes() const;

  // Picks the member of `names` the stored identifier spells.
  template <class Enum, std::size_t N>
  Enum OneOf(const std::pair<const char*, Enum> (&names)[N]) const {
    const std::string& word = IdentifierName();
    for (const auto& [text, value] : names)
      if (word == text) return value;
    Reject("'" + word + "' is not one of its values");
  }

  [[noreturn]] void Reject(const std::string& why) const;
  [[noreturn]] void Unknown(std::string_view className) const;

 private:
  const StreamProperty& property_;
  const std::string& source_;
  std::string name_;
};

}  // namespace platform
