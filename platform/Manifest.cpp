#include "platform/Manifest.h"

#include <QXmlStreamReader>
#include <stdexcept>

namespace platform {

bool Manifest::UsesVisualStyles() const {
  if (commonControlsVersion.empty()) return false;
  return std::stoi(commonControlsVersion) >= 6;
}

Manifest ParseManifest(std::string_view xml) {
  Manifest manifest;
  bool sawExecution = false;
  QXmlStreamReader reader(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    const auto attributes = reader.attributes();
    if (reader.name() == u"dependentAssembly" &&
        attributes.value(QLatin1String("name")) == u"Common-Controls") {
      manifest.commonControlsVersion =
          attributes.value(QLatin1String("version")).toString().toStdString();
      if (manifest.commonControlsVersion.empty() ||
          !std::isdigit(static_cast<unsigned char>(manifest.commonControlsVersion[0])))
        throw std::runtime_error("manifest: the Common-Controls dependency has no version");
    } else if (reader.name() == u"requestedExecutionLevel") {
      sawExecution = true;
      manifest.executionLevel = attributes.value(QLatin1String("level")).toString().toStdString();
      const auto uiAccess = attributes.value(QLatin1String("uiAccess"));
      if (uiAccess != u"false" && uiAccess != u"true")
        throw std::runtime_error("manifest: uiAccess must be true or false");
      manifest.uiAccess = uiAccess == u"true";
    }
  }
  if (reader.hasError())
    throw std::runtime_error("manifest line " + std::to_string(reader.lineNumber()) + ": " +
                             reader.errorString().toStdString());
  if (!sawExecution) throw std::runtime_error("manifest: no requested execution level");
  if (manifest.executionLevel != "asInvoker")
    throw std::runtime_error("manifest: execution level '" + manifest.executionLevel +
                             "' asks for rights this program never takes; use asInvoker");
  if (manifest.uiAccess)
    throw std::runtime_error("manifest: uiAccess true is not granted here; use false");
  return manifest;
}

}  // namespace platform
