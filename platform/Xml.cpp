/*
 * Scans a small subset of XML in one pass and hands each element to a callback. Document handles
 * what surrounds the root; Element reads a start tag and Content its inside, calling each other
 * once per nesting level. They share one position and line counter, moved on by Advance. Text
 * content is skipped, and the first error throws XmlError.
 */
#include "platform/Xml.h"

#include <cctype>
#include <vector>

namespace platform {
namespace {

class XmlScanner {
 public:
  XmlScanner(std::string_view text, const std::function<void(const XmlElement&)>& element)
      : text_(text), element_(element) {}

  void Document() {
    // A UTF-8 byte order mark may come first; it holds no line break, so the line count needs no
    // update.
    if (Ahead("\xEF\xBB\xBF")) at_ += 3;
    bool rootSeen = false;
    while (true) {
      SkipSpace();
      if (at_ == text_.size()) break;
      if (Ahead("<?")) {
        SkipPast("?>", "processing instruction");
      } else if (Ahead("<!--")) {
        SkipPast("-->", "comment");
      } else if (Ahead("<") && !Ahead("</")) {
        // "</" is excluded so that a stray closing tag is reported as text outside the root. A
        // DOCTYPE gets into Element and fails there, since '!' cannot start a name.
        if (rootSeen) Fail("a second root element");
        rootSeen = true;
        Element();
      } else {
        Fail("text outside the root element");
      }
    }
    if (!rootSeen) Fail("no root element");
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const { throw XmlError(line_, why); }

  bool Ahead(std::string_view what) const { return text_.substr(at_).starts_with(what); }

  // Moving through here keeps line_ right, and the bound keeps at_ within the text, which substr
  // in Ahead relies on.
  void Advance(std::size_t count) {
    for (std::size_t i = 0; i < count && at_ < text_.size(); ++i)
      if (text_[at_++] == '\n') ++line_;
  }

  void SkipSpace() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) Advance(1);
  }

  void SkipPast(std::string_view end, const char* what) {
    const std::size_t found = text_.find(end, at_);
    // Raised before moving, so the error names the line where the construct starts.
    if (found == std::string_view::npos) Fail(std::string("unterminated ") + what);
    Advance(found + end.size() - at_);
  }

  static bool NameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-' ||
           c == '.';
  }

  std::string Name() {
    const std::size_t start = at_;
    while (at_ < text_.size() && NameChar(text_[at_])) Advance(1);
    if (at_ == start) Fail("expected a name");
    return std::string(text_.substr(start, at_ - start));
  }

  std::string AttributeValue() {
    if (at_ == text_.size() || (text_[at_] != '"' && text_[at_] != '\'')) Fail("expected a quote");
    // The value ends at the same kind of quote that opened it, so the other kind may appear
    // inside.
    const char quote = text_[at_];
    Advance(1);
    std::string value;
    while (true) {
      if (at_ == text_.size()) Fail("unterminated attribute value");
      const char c = text_[at_];
      if (c == quote) break;
      if (c == '<') Fail("'<' in an attribute value");
      if (c == '&') {
        value += Entity();
        continue;
      }
      value += c;
      Advance(1);
    }
    Advance(1);
    return value;
  }

  // Only the five predefined entities are known; a numeric reference such as "&#65;" is an error.
  char Entity() {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& [name, c] : kEntities)
      if (Ahead(name)) {
        Advance(name.size());
        return c;
      }
    Fail("unknown entity");
  }

  void Element() {
    XmlElement element;
    // Taken before the tag is read, so a tag spread over several lines reports the line of its
    // '<'.
    element.line = line_;
    Advance(1);
    element.name = Name();
    while (true) {
      SkipSpace();
      if (Ahead("/>")) {
        Advance(2);
        element_(element);
        return;
      }
      if (Ahead(">")) {
        Advance(1);
        break;
      }
      const std::string attribute = Name();
      SkipSpace();
      if (!Ahead("=")) Fail("expected '=' after attribute '" + attribute + "'");
      Advance(1);
      SkipSpace();
      // emplace leaves an existing entry alone and returns false, which is how a repeated
      // attribute is noticed.
      if (!element.attributes.emplace(attribute, AttributeValue()).second)
        Fail("attribute '" + attribute + "' given twice");
    }
    // Called before the content is read, so a parent is reported before its children. An
    // empty-element tag has returned already and needs no closing tag.
    element_(element);
    Content(element.name);
  }

  void Content(const std::string& open) {
    while (true) {
      if (at_ == text_.size()) Fail("element '" + open + "' is not closed");
      if (Ahead("</")) {
        Advance(2);
        const std::string name = Name();
        // The recursion has consumed the inner elements by now, so the name must match the
        // innermost open element.
        if (name != open) Fail("'</" + name + ">' closes '" + open + "'");
        SkipSpace();
        if (!Ahead(">")) Fail("expected '>'");
        Advance(1);
        return;
      }
      if (Ahead("<!--")) {
        SkipPast("-->", "comment");
      } else if (Ahead("<?")) {
        SkipPast("?>", "processing instruction");
      } else if (Ahead("<")) {
        Element();
      } else if (Ahead("&")) {
        // The character is dropped, but an unknown entity in text still fails.
        Entity();
      } else {
        Advance(1);
      }
    }
  }

  std::string_view text_;
  const std::function<void(const XmlElement&)>& element_;
  std::size_t at_ = 0;
  int line_ = 1;
};

}  // namespace

// Elements are reported as they are read, so the callback may have run for several before an error
// further on throws.
void ReadXml(std::string_view text, const std::function<void(const XmlElement&)>& element) {
  XmlScanner(text, element).Document();
}

}  // namespace platform
