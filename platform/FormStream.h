#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// The parsed form-stream text, before anything is built from it.
//
//   object Form1: TForm1          an object: name, class, properties, children
//     Left = 501                  integer
//     Caption = 'Form1'           string; '' inside is one quote
//     Color = clBtnFace           identifier (True/False, enumerations, method names)
//     Anchors = [akLeft, akTop]   set of identifiers
//     Lines.Strings = ('Memo1')   list of values
//     Icon.Data = {0000010005}    binary, as hex digits
//     object Button1: TButton
//     end
//   end

struct StreamValue;

struct Identifier {
  std::string name;
  friend bool operator==(const Identifier&, const Identifier&) = default;
};
struct IdentifierSet {
  std::vector<std::string> members;
};
struct ValueList {
  std::vector<StreamValue> items;
};
struct BinaryData {
  std::vector<std::uint8_t> bytes;
};

struct StreamValue {
  std::variant<std::int64_t, std::string, Identifier, IdentifierSet, ValueList, BinaryData> value;
  int line = 0;
};

struct StreamProperty {
  std::string name;
  StreamValue value;
  int line = 0;
};

struct StreamObject {
  std::string name;
  std::string className;
  std::vector<StreamProperty> properties;
  std::vector<StreamObject> children;
  int line = 0;
};

// Parses one top-level object; `source` names the text in error messages.
// Throws LayoutError on any syntax error.
StreamObject ParseFormStream(std::string_view text, const std::string& source);

}  // namespace platform
