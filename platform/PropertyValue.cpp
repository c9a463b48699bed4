/*
 * Turns one stored layout value into the C++ type a component asks for. Each typed accessor tests
 * which alternative the variant holds and goes to Reject when it is another, so a wrong kind ends
 * in a LayoutError with source and line. IntegerIn and Boolean build on Integer and IdentifierName
 * and add their own checks.
 */
#include "platform/PropertyValue.h"

#include <limits>

#include "platform/LayoutError.h"

namespace platform {
namespace {

// The table is indexed by the variant's active alternative, so its order must match the order of
// the alternatives in StreamValue.
const char* KindOf(const StreamValue& value) {
  static constexpr const char* kKinds[] = {"an integer", "a string", "an identifier",
                                           "a set",      "a list",   "binary data"};
  return kKinds[value.value.index()];
}

}  // namespace

// Does not return, which is why the accessors can dereference their pointer straight after the
// null test. The message uses the full stored name, such as "Font.Height", not the nested one.
void PropertyValue::Reject(const std::string& why) const {
  throw LayoutError(source_, property_.line, "bad value for '" + property_.name + "': " + why);
}

void PropertyValue::Unknown(std::string_view className) const {
  throw LayoutError(source_, property_.line,
                    std::string(className) + " has no property '" + property_.name + "'");
}

std::int32_t PropertyValue::IntegerIn(std::int32_t low, std::int32_t high) const {
  const std::int32_t n = Integer();
  // Both ends are allowed: with 0..10, 10 passes and 11 is rejected.
  if (n < low || n > high)
    Reject(std::to_string(n) + " is outside " + std::to_string(low) + ".." + std::to_string(high));
  return n;
}

std::int32_t PropertyValue::Integer() const {
  const auto* n = std::get_if<std::int64_t>(&property_.value.value);
  if (n == nullptr) Reject(std::string("expected an integer, found ") + KindOf(property_.value));
  // The stored number has 64 bits, so the range is tested before the cast; 2147483648 is rejected
  // instead of wrapping to a negative value.
  if (*n < std::numeric_limits<std::int32_t>::min() ||
      *n > std::numeric_limits<std::int32_t>::max())
    Reject(std::to_string(*n) + " is out of range");
  return static_cast<std::int32_t>(*n);
}

// The reference points into the stored property, so it is valid only as long as that property is.
const std::string& PropertyValue::String() const {
  const auto* text = std::get_if<std::string>(&property_.value.value);
  if (text == nullptr) Reject(std::string("expected a string, found ") + KindOf(property_.value));
  return *text;
}

const std::string& PropertyValue::IdentifierName() const {
  const auto* word = std::get_if<Identifier>(&property_.value.value);
  if (word == nullptr)
    Reject(std::string("expected an identifier, found ") + KindOf(property_.value));
  return word->name;
}

bool PropertyValue::Boolean() const {
  const std::string& word = IdentifierName();
  // The comparison is exact, so "true" in lower case is rejected.
  if (word == "True") return true;
  if (word == "False") return false;
  Reject("expected True or False, found '" + word + "'");
}

std::vector<std::string> PropertyValue::Set() const {
  const auto* set = std::get_if<IdentifierSet>(&property_.value.value);
  if (set == nullptr) Reject(std::string("expected a set, found ") + KindOf(property_.value));
  return set->members;
}

std::vector<std::string> PropertyValue::Strings() const {
  const auto* list = std::get_if<ValueList>(&property_.value.value);
  if (list == nullptr)
    Reject(std::string("expected a list of strings, found ") + KindOf(property_.value));
  std::vector<std::string> strings;
  for (const StreamValue& item : list->items) {
    const auto* text = std::get_if<std::string>(&item.value);
    // One item of another kind rejects the whole list, and the error carries the property's line.
    if (text == nullptr) Reject(std::string("list item is ") + KindOf(item) + ", not a string");
    strings.push_back(*text);
  }
  return strings;
}

const std::vector<std::uint8_t>& PropertyValue::Bytes() const {
  const auto* data = std::get_if<BinaryData>(&property_.value.value);
  if (data == nullptr)
    Reject(std::string("expected binary data, found ") + KindOf(property_.value));
  return data->bytes;
}

}  // namespace platform
