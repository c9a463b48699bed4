/*
 * Decodes the binary version resource in two passes: ReadNode turns the bytes into a tree,
 * checking each node against its parent's bounds, and ParseVersionResource then picks the
 * translation and the two version strings out of it. Offsets count from the start of the resource
 * throughout, for alignment as well as for error messages. The nodes' values are views, so the
 * tree must not outlive the bytes.
 */
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/VersionInfo.h"

namespace platform {
namespace {

// One node of VS_VERSIONINFO: length, value length, type (1: text), a UTF-16
// key, its value and its children, each aligned to four bytes.
struct Node {
  std::string key;
  std::string_view value;
  bool text = false;
  // As stored in the header: UTF-16 units for a text value, bytes for any other.
  std::size_t valueUnits = 0;
  std::vector<Node> children;
};

[[noreturn]] void Fail(std::size_t at, const std::string& why) {
  throw std::runtime_error("version resource at byte " + std::to_string(at) + ": " + why);
}

// Reads a little-endian 16-bit value: bytes 09 04 give 0x0409. The caller must make sure that both
// bytes exist.
std::uint16_t Word(std::string_view data, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(data[at]) |
                                    static_cast<unsigned char>(data[at + 1]) << 8);
}

// Rounds up to a multiple of four: 38 becomes 40, and 40 stays.
std::size_t Aligned(std::size_t at) { return (at + 3) & ~std::size_t{3}; }

// UTF-16 code units to UTF-8, stopping at a terminating zero.
std::string Utf8(std::string_view data, std::size_t at, std::size_t units) {
  std::string out;
  for (std::size_t i = 0; i < units; ++i) {
    std::uint32_t c = Word(data, at + 2 * i);
    if (c == 0) break;
    // A high surrogate followed by a low one makes one character: D83D DE00 gives 0x10000 + 0xF400
    // + 0x200 = 0x1F600. The extra increment steps over the second unit.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
      const std::uint32_t low = Word(data, at + 2 * (i + 1));
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // For example, 0x20AC becomes E2 82 AC.
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Callers pass at no greater than end, otherwise the unsigned subtraction would wrap and the size
// test would pass.
Node ReadNode(std::string_view data, std::size_t at, std::size_t end) {
  if (end - at < 6) Fail(at, "a node is cut short");
  const std::size_t length = Word(data, at);
  // The minimum of 6 covers the three header words and also guarantees that the loop over the
  // children moves forward.
  if (length < 6 || length > end - at) Fail(at, "a node's length runs past its parent");
  const std::size_t nodeEnd = at + length;
  Node node;
  node.valueUnits = Word(data, at + 2);
  node.text = Word(data, at + 4) == 1;
  std::size_t keyEnd = at + 6;
  while (true) {
    if (keyEnd + 2 > nodeEnd) Fail(at, "a key has no end");
    if (Word(data, keyEnd) == 0) break;
    keyEnd += 2;
  }
  node.key = Utf8(data, at + 6, (keyEnd - at - 6) / 2);
  // The root's 15-unit key runs from byte 6 to 36; its terminator ends at 38, so the value starts
  // at 40.
  std::size_t cursor = Aligned(keyEnd + 2);
  // A text value of 4 units takes 8 bytes, a binary one of 52 takes 52.
  const std::size_t valueBytes = node.text ? 2 * node.valueUnits : node.valueUnits;
  if (cursor + valueBytes > nodeEnd) Fail(at, "the value of '" + node.key + "' runs past its node");
  node.value = data.substr(cursor, valueBytes);
  cursor = Aligned(cursor + valueBytes);
  while (cursor < nodeEnd) {
    node.children.push_back(ReadNode(data, cursor, nodeEnd));
    // The child's length was checked by the call above. Padding after the last child may carry the
    // cursor past nodeEnd, which ends the loop.
    cursor = Aligned(cursor + Word(data, cursor));
  }
  return node;
}

}  // namespace

VersionInfo ParseVersionResource(std::string_view resource) {
  const Node root = ReadNode(resource, 0, resource.size());
  if (root.key != "VS_VERSION_INFO") Fail(0, "the root is '" + root.key + "'");
  VersionInfo info;
  // A flag is needed because zero can be a stored language or code page as well as the default.
  bool translated = false;
  for (const Node& block : root.children) {
    if (block.key == "VarFileInfo") {
      for (const Node& variable : block.children)
        if (variable.key == "Translation" && variable.value.size() >= 4) {
          info.language = Word(variable.value, 0);
          info.codePage = Word(variable.value, 2);
          translated = true;
        }
    } else if (block.key == "StringFileInfo") {
      for (const Node& table : block.children)
        for (const Node& entry : table.children) {
          const std::string value = Utf8(entry.value, 0, entry.value.size() / 2);
          if (entry.key == "FileVersion") info.fileVersion = value;
          if (entry.key == "ProductVersion") info.productVersion = value;
        }
    }
  }
  if (!translated) throw std::runtime_error("version resource: no translation");
  if (info.fileVersion.empty() || info.productVersion.empty())
    throw std::runtime_error("version resource: FileVersion and ProductVersion are both needed");
  return info;
}

}  // namespace platform
