/*
 * Finds a compiled-in resource by a linear search; the first entry that matches wins, and its data
 * is returned as a view.
 */
#include "platform/Resources.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  // Giving both ends makes names of different length unequal.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // The casts keep bytes above 127 from reaching toupper as negative values, which is undefined.
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::optional<std::string_view> FindResource(ResourceType type, std::string_view name) {
  for (const Resource& resource : ProgramResources())
    if (resource.type == type && SameName(resource.name, name)) return resource.data;
  return std::nullopt;
}

}  // namespace platform
