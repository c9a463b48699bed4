/*
 * Reads an application manifest and accepts it only if it runs as the invoker and without
 * uiAccess. ParseManifest picks two kinds of element out of the XML as ReadXml reports them,
 * whatever their nesting, and judges the collected level and uiAccess once the document has ended.
 * Faults, XML errors included, leave it as std::runtime_error.
 */
#include "platform/Manifest.h"

#include <cctype>
#include <stdexcept>

#include "platform/Xml.h"

namespace platform {
namespace {

// The attribute's value, or an empty text when it is not given.
std::string Attribute(const XmlElement& element, const std::string& name) {
  const auto found = element.attributes.find(name);
  return found == element.attributes.end() ? std::string() : found->second;
}

// Element names may carry a namespace prefix ("asmv3:trustInfo").
bool Named(const XmlElement& element, std::string_view name) {
  const auto colon = element.name.rfind(':');
  return std::string_view(element.name).substr(colon == std::string::npos ? 0 : colon + 1) == name;
}

}  // namespace

bool Manifest::UsesVisualStyles() const {
  if (commonControlsVersion.empty()) return false;
  return std::stoi(commonControlsVersion) >= 6;
}

Manifest ParseManifest(std::string_view xml) {
  Manifest manifest;
  bool sawExecution = false;
  try {
    ReadXml(xml, [&](const XmlElement& element) {
      if (Named(element, "assemblyIdentity")) {
        // Other identities, such as the program's own, are passed over; the return ends only this
        // callback, not the reading.
        if (Attribute(element, "name") != "Microsoft.Windows.Common-Controls") return;
        manifest.commonControlsVersion = Attribute(element, "version");
        if (manifest.commonControlsVersion.empty() ||
            !std::isdigit(static_cast<unsigned char>(manifest.commonControlsVersion[0])))
          throw std::runtime_error("manifest line " + std::to_string(element.line) +
                                   ": the Common-Controls dependency has no version");
      } else if (Named(element, "requestedExecutionLevel")) {
        sawExecution = true;
        manifest.executionLevel = Attribute(element, "level");
        const std::string uiAccess = Attribute(element, "uiAccess");
        // A missing attribute arrives as empty text and is refused here too.
        if (uiAccess != "false" && uiAccess != "true")
          throw std::runtime_error("manifest line " + std::to_string(element.line) +
                                   ": uiAccess must be true or false");
        manifest.uiAccess = uiAccess == "true";
      }
    });
  } catch (const XmlError& error) {
    throw std::runtime_error(std::string("manifest ") + error.what());
  }
  // Tested first, so that a missing element gets its own message instead of one about an empty
  // level.
  if (!sawExecution) throw std::runtime_error("manifest: no requested execution level");
  if (manifest.executionLevel != "asInvoker")
    throw std::runtime_error("manifest: execution level '" + manifest.executionLevel +
                             "' asks for rights this program never takes; use asInvoker");
  if (manifest.uiAccess)
    throw std::runtime_error("manifest: uiAccess true is not granted here; use false");
  return manifest;
}

}  // namespace platform
