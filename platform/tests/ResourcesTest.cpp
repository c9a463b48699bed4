/*
 * Checks that the program's embedded resources can be found by type and name, and that the
 * manifest and version block parse to the expected values. Text found by FindResource goes on to
 * ParseManifest or ParseVersionInfo. The malformed inputs are written out in the tests, and must
 * end in a std::runtime_error that says where or what the trouble is.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Manifest.h"
#include "platform/Resources.h"
#include "platform/VersionInfo.h"

namespace {

using namespace platform;

TEST(Resources, FindsTheProgramsResourcesByTypeAndName) {
  const auto layout = FindResource(ResourceType::RCData, "TFORM1");
  ASSERT_TRUE(layout.has_value());
  EXPECT_TRUE(layout->starts_with("object Form1: TForm1"));
  // Names match whatever their case, while the type must match too: the same name asked for as a
  // Manifest finds nothing.
  EXPECT_EQ(FindResource(ResourceType::RCData, "tform1"), layout);
  EXPECT_FALSE(FindResource(ResourceType::Manifest, "TFORM1").has_value());
  EXPECT_FALSE(FindResource(ResourceType::RCData, "TFORM2").has_value());
}

TEST(Resources, ManifestAsksForThemedControlsAndTheInvokersRights) {
  const Manifest manifest = ParseManifest(*FindResource(ResourceType::Manifest, "1"));
  EXPECT_EQ(manifest.commonControlsVersion, "6.0.0.0");
  EXPECT_TRUE(manifest.UsesVisualStyles());
  EXPECT_EQ(manifest.executionLevel, "asInvoker");
  EXPECT_FALSE(manifest.uiAccess);
}

TEST(Resources, VersionBlockIsUsEnglishCodePage1252AndTheProjectVersion) {
  const VersionInfo version = ParseVersionInfo(*FindResource(ResourceType::Version, "1"));
  // Windows writes this pair as 040904E4 in hexadecimal: 0x0409 is US English and 0x04E4 is 1252.
  EXPECT_EQ(version.language, 0x0409U);
  EXPECT_EQ(version.codePage, 1252U);
  EXPECT_EQ(version.fileVersion, "1.0.0.0");
  EXPECT_EQ(version.productVersion, "1.0.0.0");
}

TEST(Resources, ManifestsAskingForMoreOrMalformedAreRejected) {
  const struct {
    const char* xml;
    const char* message;
  } cases[] = {
      {R"(<assembly><trustInfo><requestedExecutionLevel level="requireAdministrator" uiAccess="false"/></trustInfo></assembly>)",
       "manifest: execution level 'requireAdministrator'"},
      {R"(<assembly><trustInfo><requestedExecutionLevel level="asInvoker" uiAccess="true"/></trustInfo></assembly>)",
       "manifest: uiAccess true"},
      {R"(<assembly><dependency></assembly>)",
       "manifest line 1: '</assembly>' closes 'dependency'"},
      {"<assembly>\n<!-- open", "manifest line 2: unterminated comment"},
      {"<assembly level=asInvoker/>", "manifest line 1: expected a quote"},
      {"<assembly/>\n<assembly/>", "manifest line 2: a second root element"},
      {R"(<assembly><dependency><dependentAssembly><assemblyIdentity name="Microsoft.Windows.Common-Controls"/></dependentAssembly></dependency></assembly>)",
       "manifest line 1: the Common-Controls dependency has no version"},
      {R"(<assembly/>)", "manifest: no requested execution level"},
  };
  for (const auto& c : cases) {
    try {
      // A return without an exception falls through to ADD_FAILURE. An exception of another type
      // is not caught here and fails the test as well. StartsWith leaves the rest of the message
      // free.
      ParseManifest(c.xml);
      ADD_FAILURE() << c.xml;
    } catch (const std::runtime_error& error) {
      EXPECT_THAT(error.what(), testing::StartsWith(c.message));
    }
  }
}

TEST(Resources, WithoutTheCommonControlsDependencyControlsKeepTheClassicLook) {
  const Manifest manifest = ParseManifest(
      R"(<assembly><trustInfo><requestedExecutionLevel level="asInvoker" uiAccess="false"/></trustInfo></assembly>)");
  EXPECT_FALSE(manifest.UsesVisualStyles());
}

TEST(Resources, MalformedVersionBlocksNameTheirLine) {
  EXPECT_THROW(ParseVersionInfo("FileVersion = 1\nProductVersion 1\n"), std::runtime_error);
  try {
    // The G in 04G9 is no hexadecimal digit, and it stands on the third line, the number the
    // message must give.
    ParseVersionInfo("FileVersion = 1\nProductVersion = 1\nTranslation = 04G9 04E4\n");
    ADD_FAILURE();
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), testing::HasSubstr("line 3"));
  }
}

// The binary form, as a Windows resource holds it: a node that claims more
// bytes than there are is named by where it starts.
TEST(Resources, MalformedVersionResourcesNameTheByte) {
  // The length 6 is given because the bytes hold zeros, at which a plain literal would end. The
  // first two, low byte first, claim 255 bytes; the block comes to 6 + 30 + 4 = 40, the name being
  // 15 characters of two bytes each.
  std::string block("\xFF\x00\x34\x00\x00\x00", 6);
  for (char c : std::string_view("VS_VERSION_INFO")) block += {c, '\0'};
  block += std::string(4, '\0');
  try {
    ParseVersionInfo(block);
    ADD_FAILURE();
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "version resource at byte 0: a node's length runs past its parent");
  }
}

}  // namespace
