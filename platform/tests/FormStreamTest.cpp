/*
 * Feeds ParseFormStream texts and checks the tree it returns or the LayoutError it throws. A sound
 * text gives a root object with its properties in the order written, each value a variant of the
 * possible kinds, and its children nested inside it. A faulty one must give the source name, the
 * line and the fault. The later tests go to extremes: unusual bytes, very deep nesting and very
 * many properties.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/FormStream.h"
#include "platform/LayoutError.h"

namespace {

using platform::ParseFormStream;

TEST(FormStream, ReadsEveryKindOfValueAndNesting) {
  const auto root = ParseFormStream(R"(object Form1: TForm1
  Left = -501
  Caption = 'It''s'
  Color = clBtnFace
  Anchors = [akLeft, akTop]
  Font.Style = []
  Lines.Strings = (
    'a'
    'b')
  Icon.Data = {
    00FF
    10}
  object Button1: TButton
    Top = 8
  end
end
)",
                                    "TEST");
  EXPECT_EQ(root.name, "Form1");
  EXPECT_EQ(root.className, "TForm1");
  // The nested object is not counted here. ASSERT ends the test on a wrong count, before an index
  // below could run past the end.
  ASSERT_EQ(root.properties.size(), 7U);
  // std::get throws std::bad_variant_access if the value was read as another kind, so these checks
  // cover the kind as well as the content.
  EXPECT_EQ(std::get<std::int64_t>(root.properties[0].value.value), -501);
  EXPECT_EQ(std::get<std::string>(root.properties[1].value.value), "It's");
  EXPECT_EQ(std::get<platform::Identifier>(root.properties[2].value.value).name, "clBtnFace");
  EXPECT_THAT(std::get<platform::IdentifierSet>(root.properties[3].value.value).members,
              testing::ElementsAre("akLeft", "akTop"));
  EXPECT_TRUE(std::get<platform::IdentifierSet>(root.properties[4].value.value).members.empty());
  EXPECT_EQ(root.properties[5].name, "Lines.Strings");
  EXPECT_EQ(std::get<platform::ValueList>(root.properties[5].value.value).items.size(), 2U);
  // The hex digits carry on over the line break: 00FF and then 10 make three bytes.
  EXPECT_THAT(std::get<platform::BinaryData>(root.properties[6].value.value).bytes,
              testing::ElementsAre(0x00, 0xFF, 0x10));
  ASSERT_EQ(root.children.size(), 1U);
  EXPECT_EQ(root.children[0].name, "Button1");
  EXPECT_EQ(root.children[0].line, 13);
  EXPECT_EQ(root.children[0].properties[0].line, 14);
}

TEST(FormStream, SyntaxErrorsNameTheLineAndWhatWasExpected) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"object Form1: TForm1\n  Left 501\nend",
       "TEST line 2: expected '=' after property name 'Left'"},
      {"object Form1 TForm1\nend", "TEST line 1: expected ':' after object name 'Form1'"},
      {"object Form1: TForm1\n  Caption = 'Form1\nend", "TEST line 2: unterminated string"},
      {"object Form1: TForm1\n  Left = 5\n", "TEST line 3: object 'Form1' has no 'end'"},
      {"object Form1: TForm1\n  Icon.Data = {ABC}\nend",
       "TEST line 2: binary data has an odd number"},
      {"object Form1: TForm1\n  Icon.Data = {AG}\nend", "TEST line 2: binary data holds 'G'"},
      {"object Form1: TForm1\n  Anchors = [akLeft akTop]\nend",
       "TEST line 2: expected ',' after a set member in property 'Anchors'"},
      {"object Form1: TForm1\n  Left = 12abc\nend", "TEST line 2: malformed number"},
      {"object Form1: TForm1\n  Left = 99999999999999999999\nend", "TEST line 2: integer"},
      {"object Form1: TForm1\n  Left = ;\nend", "TEST line 2: unexpected character ';'"},
      {"object Form1: TForm1\nend\nend", "TEST line 3: text after the final 'end'"},
      {"", "TEST line 1: expected 'object', found the end of the text"},
      {"object Form1: TForm1\n  Left = 1\n  Top = 2\n  Left = 3\nend",
       "TEST line 4: property 'Left' of object 'Form1' is given twice, on lines 2 and 4"},
      {"object Form1: TForm1\n  Left = \x01\nend", "TEST line 2: unexpected character '\\x01'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseFormStream(c.text, "TEST");
      ADD_FAILURE() << "accepted";
    } catch (const platform::LayoutError& error) {
      EXPECT_THAT(error.what(), testing::StartsWith(c.message));
    }
  }
}

// A NUL byte does not cut the message short; a byte-order mark is no fault.
TEST(FormStream, ControlBytesAreShownAndAByteOrderMarkIsSkipped) {
  // The length is passed because a string built from the pointer alone would stop at the first
  // NUL.
  const std::string withNul("object Form1: TForm1\n  Left = \0\nend", 36);
  try {
    ParseFormStream(withNul, "TEST");
    ADD_FAILURE() << "accepted";
  } catch (const platform::LayoutError& error) {
    // The message must spell the byte as a backslash and a zero: a raw NUL would end what() early.
    EXPECT_STREQ(error.what(), "TEST line 2: unexpected character '\\0'");
  }
  // Inside a string, where a toolkit would end the text at it.
  const std::string nulInString("object Form1: TForm1\n  Caption = 'Fo\0m1'\nend", 44);
  try {
    ParseFormStream(nulInString, "TEST");
    ADD_FAILURE() << "accepted";
  } catch (const platform::LayoutError& error) {
    EXPECT_STREQ(error.what(), "TEST line 2: string holds a NUL byte ('\\0')");
  }
  EXPECT_EQ(ParseFormStream("\xEF\xBB\xBFobject Form1: TForm1\nend", "TEST").name, "Form1");
}

// Nesting far beyond any real layout is refused before it can exhaust the stack.
TEST(FormStream, DeepNestingIsRejectedNamingTheLine) {
  std::string objects;
  for (int i = 0; i < 20000; ++i) objects += "object O: T\n";
  std::string lists = "object Form1: TForm1\n  Lines.Strings = " + std::string(13000, '(');
  for (const std::string& text : {objects, lists}) {
    try {
      ParseFormStream(text, "TEST");
      ADD_FAILURE() << "accepted";
    } catch (const platform::LayoutError& error) {
      EXPECT_THAT(error.what(), testing::EndsWith("nest deeper than 64 levels"));
      EXPECT_LE(error.Line(), 65);
    }
  }
}

}  // namespace

// Each property is checked against those before it for a repeat; an object
// with very many of them still reads in one pass.
TEST(FormStream, AnObjectWithManyPropertiesReadsThemAll) {
  std::string text = "object Form1: TForm1\n";
  for (int i = 0; i < 25000; ++i) text += "  P" + std::to_string(i) + " = 'value'\n";
  text += "  P7 = 1\nend\n";
  try {
    ParseFormStream(text, "TEST");
    ADD_FAILURE() << "accepted";
  } catch (const platform::LayoutError& error) {
    EXPECT_STREQ(error.what(),
                 "TEST line 25002: property 'P7' of object 'Form1' is given twice, on lines 9 "
                 "and 25002");
  }
  // Takes out only the repeat, 9 characters with its newline, so the same text must now be
  // accepted with all its properties.
  text.erase(text.rfind("  P7 = 1\n"), 9);
  EXPECT_EQ(ParseFormStream(text, "TEST").properties.size(), 25000U);
}
