#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace platform {

enum class ResourceType { RCData, Manifest, Version };

struct Resource {
  ResourceType type;
  std::string_view name;
  std::string_view data;
};

// The resources compiled into this program; defined by the build.
std::span<const Resource> ProgramResources();

// Looks a resource up by type and name; names compare without regard to case.
std::optional<std::string_view> FindResource(ResourceType type, std::string_view name);

}  // namespace platform
