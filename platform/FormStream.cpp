/*
 * Turns form-stream text into a tree of StreamObject values in one pass. The Lexer cuts the text
 * into tokens on demand and counts lines; the Parser holds one token of lookahead in current_ and
 * descends from Document through Object and Property to Value. Each of these steps starts with
 * current_ on its first token and leaves it on the token after its last. Both classes throw
 * LayoutError at the first fault, so no partial tree is returned. The result owns copies of its
 * texts and does not refer to the input.
 */
#include "platform/FormStream.h"

#include <cctype>
#include <charconv>
#include <unordered_map>

#include "platform/LayoutError.h"

namespace platform {
namespace {

enum class TokenKind { Identifier, Integer, String, Binary, Symbol, End };

struct Token {
  TokenKind kind;
  std::string text;  // identifier, string contents, hex digits, or the symbol
  // Where the token starts, even when binary data runs on over several lines.
  int line;
};

// The cast matters: the cctype functions are undefined for most negative values, which a plain
// char may hold for bytes above 127.
bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
// The dot counts as part of a word, so 'Font.Name' is one token; ExpectIdentifier refuses it where
// a plain name is needed.
bool IsIdentifierPart(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

class Lexer {
 public:
  Lexer(std::string_view text, const std::string& source) : text_(text), source_(source) {
    // A UTF-8 byte-order mark says nothing about the layout.
    if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
  }

  // The first character decides the kind of token. At the end of the text the position no longer
  // moves, so further calls keep returning End.
  Token Next() {
    SkipSpace();
    if (pos_ == text_.size()) return {TokenKind::End, "", line_};
    const char c = text_[pos_];
    if (IsIdentifierStart(c)) return Word();
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+') return Number();
    if (c == '\'') return Quoted();
    if (c == '{') return Hex();
    if (std::string_view(":=[](),").find(c) != std::string_view::npos) {
      ++pos_;
      return {TokenKind::Symbol, std::string(1, c), line_};
    }
    throw LayoutError(source_, line_, "unexpected character '" + Shown(c) + "'");
  }

  // A character as a message can show it: control bytes escaped.
  static std::string Shown(char c) {
    if (c == '\0') return "\\0";
    if (std::isprint(static_cast<unsigned char>(c))) return std::string(1, c);
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    return std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
  }

 private:
  void SkipSpace() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
      if (text_[pos_] == '\n') ++line_;
      ++pos_;
    }
  }

  Token Word() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && IsIdentifierPart(text_[pos_])) ++pos_;
    return {TokenKind::Identifier, std::string(text_.substr(start, pos_ - start)), line_};
  }

  Token Number() {
    const std::size_t start = pos_++;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    const std::string_view digits = text_.substr(start, pos_ - start);
    if (digits.size() == 1 && !std::isdigit(static_cast<unsigned char>(digits[0])))
      throw LayoutError(source_, line_, "a sign must be followed by digits");
    // A letter, underscore or dot right after the digits is refused rather than left to start a
    // new token, so 12px and 1.5 are errors.
    if (pos_ < text_.size() && IsIdentifierPart(text_[pos_]))
      throw LayoutError(source_, line_,
                        "malformed number '" + std::string(digits) + text_[pos_] + "'");
    return {TokenKind::Integer, std::string(digits), line_};
  }

  Token Quoted() {
    const int line = line_;
    std::string contents;
    ++pos_;
    for (;;) {
      // A string must close on the line it opens, so a forgotten quote is reported there instead
      // of swallowing the lines after it.
      if (pos_ == text_.size() || text_[pos_] == '\n')
        throw LayoutError(source_, line, "unterminated string");
      // The toolkits end their texts at a NUL: the rest would be lost unseen.
      if (text_[pos_] == '\0') throw LayoutError(source_, line, "string holds a NUL byte ('\\0')");
      if (text_[pos_] == '\'') {
        // A doubled quote stands for one: 'it''s' yields it's. The bounds test comes first, as the
        // closing quote may be the last character of the text.
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
          contents += '\'';
          pos_ += 2;
          continue;
        }
        ++pos_;
        return {TokenKind::String, contents, line};
      }
      contents += text_[pos_++];
    }
  }

  // Keeps the digits as text and drops the white space between them. A wrong character is reported
  // on its own line, other faults on the line of the opening brace.
  Token Hex() {
    const int line = line_;
    std::string digits;
    ++pos_;
    for (;;) {
      if (pos_ == text_.size()) throw LayoutError(source_, line, "binary data without its '}'");
      const char c = text_[pos_++];
      if (c == '}') break;
      if (c == '\n') ++line_;
      if (std::isspace(static_cast<unsigned char>(c))) continue;
      if (!std::isxdigit(static_cast<unsigned char>(c)))
        throw LayoutError(source_, line_, "binary data holds '" + Shown(c) + "', not a hex digit");
      digits += c;
    }
    // Two digits make one byte, and Bytes relies on the even count: {0000010005} is ten digits,
    // five bytes.
    if (digits.size() % 2 != 0)
      throw LayoutError(source_, line, "binary data has an odd number of hex digits");
    return {TokenKind::Binary, digits, line};
  }

  std::string_view text_;
  const std::string& source_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

class Parser {
 public:
  Parser(std::string_view text, const std::string& source) : lexer_(text, source), source_(source) {
    Advance();
  }

  StreamObject Document() {
    StreamObject root = Object();
    if (current_.kind != TokenKind::End)
      throw LayoutError(source_, current_.line,
                        "text after the final 'end' of object '" + root.name + "'");
    return root;
  }

 private:
  void Advance() { current_ = lexer_.Next(); }

  bool IsWord(std::string_view word) const {
    return current_.kind == TokenKind::Identifier && current_.text == word;
  }
  bool IsSymbol(char symbol) const {
    return current_.kind == TokenKind::Symbol && current_.text[0] == symbol;
  }

  [[noreturn]] void Fail(const std::string& message) const {
    throw LayoutError(source_, current_.line, message);
  }

  std::string Describe() const {
    switch (current_.kind) {
      case TokenKind::End:
        return "the end of the text";
      case TokenKind::String:
        return "a string";
      case TokenKind::Binary:
        return "binary data";
      default:
        return "'" + current_.text + "'";
    }
  }

  // The texts that describe what was expected are built only on failure.
  std::string ExpectIdentifier(std::string_view what, std::string_view name = {}) {
    // A dotted word is refused, as the names of objects, classes and set members are plain. When a
    // name is passed, `what` ends with an opening quote and the message closes it after the name.
    if (current_.kind != TokenKind::Identifier || current_.text.find('.') != std::string::npos)
      Fail("expected " + std::string(what) + std::string(name) + (name.empty() ? "" : "'") +
           ", found " + Describe());
    std::string word = current_.text;
    Advance();
    return word;
  }

  void ExpectSymbol(char symbol, std::string_view after, std::string_view name = {}) {
    if (!IsSymbol(symbol))
      Fail(std::string("expected '") + symbol + "' after " + std::string(after) +
           std::string(name) + (name.empty() ? "" : "'") + ", found " + Describe());
    Advance();
  }

  // Far deeper than any real layout; deeper input would only exhaust the stack.
  static constexpr int kMaxDepth = 64;
  // Counts one level for as long as it lives, so leaving Object or List by any return lowers the
  // depth again. Both share the one counter: a list inside an object inside the root is at level
  // 3, and level 65 is refused.
  struct Nesting {
    Parser& parser;
    explicit Nesting(Parser& p) : parser(p) {
      if (++parser.depth_ > kMaxDepth)
        parser.Fail("objects and lists nest deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    ~Nesting() { --parser.depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
  };

  StreamObject Object() {
    const Nesting nesting(*this);
    StreamObject object;
    object.line = current_.line;
    if (!IsWord("object")) Fail("expected 'object', found " + Describe());
    Advance();
    object.name = ExpectIdentifier("an object name");
    ExpectSymbol(':', "object name '", object.name);
    object.className = ExpectIdentifier("a class name for object '", object.name);
    // The line of each property given so far, to refuse one given twice.
    std::unordered_map<std::string, int> given;
    for (;;) {
      if (IsWord("end")) {
        Advance();
        return object;
      }
      if (IsWord("object")) {
        object.children.push_back(Object());
        continue;
      }
      if (current_.kind == TokenKind::Identifier) {
        StreamProperty property = Property();
        // When the name is already there, emplace leaves the stored entry alone and returns it, so
        // earlier->second is the line of the first use.
        const auto [earlier, first] = given.emplace(property.name, property.line);
        if (!first)
          throw LayoutError(source_, property.line,
                            "property '" + property.name + "' of object '" + object.name +
                                "' is given twice, on lines " + std::to_string(earlier->second) +
                                " and " + std::to_string(property.line));
        object.properties.push_back(std::move(property));
        continue;
      }
      if (current_.kind == TokenKind::End) Fail("object '" + object.name + "' has no 'end'");
      Fail("expected a property, 'object' or 'end' in object '" + object.name + "', found " +
           Describe());
    }
  }

  StreamProperty Property() {
    StreamProperty property;
    property.line = current_.line;
    // Object calls this only on an identifier. The text is taken as it is, without
    // ExpectIdentifier, because property names may hold dots.
    property.name = current_.text;
    Advance();
    ExpectSymbol('=', "property name '", property.name);
    property.value = Value(property.name);
    return property;
  }

  // `of` names the property the value belongs to, for messages.
  StreamValue Value(const std::string& of) {
    StreamValue value;
    value.line = current_.line;
    switch (current_.kind) {
      case TokenKind::Integer: {
        std::int64_t n = 0;
        const std::string& digits = current_.text;
        // from_chars accepts a minus but not a plus, so the plus is skipped: +12 is read as 12. A
        // number beyond the signed 64-bit range, such as 9223372036854775808, is reported below.
        const char* first = digits.data() + (digits[0] == '+' ? 1 : 0);
        const auto [end, error] = std::from_chars(first, digits.data() + digits.size(), n);
        if (error != std::errc() || end != digits.data() + digits.size())
          Fail("integer " + digits + " out of range for property '" + of + "'");
        value.value = n;
        Advance();
        return value;
      }
      case TokenKind::String:
        value.value = current_.text;
        Advance();
        return value;
      case TokenKind::Binary:
        value.value = Bytes(current_.text);
        Advance();
        return value;
      case TokenKind::Identifier:
        // Keywords cannot be values. This catches 'Left =' followed directly by 'end', which would
        // otherwise use up the object's closing word.
        if (current_.text == "object" || current_.text == "end") break;
        value.value = Identifier{current_.text};
        Advance();
        return value;
      case TokenKind::Symbol:
        if (IsSymbol('[')) {
          value.value = Set(of);
          return value;
        }
        if (IsSymbol('(')) {
          value.value = List(of);
          return value;
        }
        break;
      case TokenKind::End:
        break;
    }
    Fail("expected a value for property '" + of + "', found " + Describe());
  }

  IdentifierSet Set(const std::string& of) {
    IdentifierSet set;
    Advance();
    if (IsSymbol(']')) {
      Advance();
      return set;
    }
    // Members are separated by commas, and one must follow each comma: [] is an empty set, but
    // [akLeft,] is an error.
    for (;;) {
      set.members.push_back(ExpectIdentifier("a set member in property '", of));
      if (IsSymbol(']')) {
        Advance();
        return set;
      }
      ExpectSymbol(',', "a set member in property '", of);
    }
  }

  // Items follow one another with no comma between, as in ('a' 'b'), and may be lists themselves
  // since each goes back through Value. That recursion is why the depth is counted here too.
  ValueList List(const std::string& of) {
    const Nesting nesting(*this);
    ValueList list;
    Advance();
    while (!IsSymbol(')')) {
      if (current_.kind == TokenKind::End) Fail("the list in property '" + of + "' has no ')'");
      list.items.push_back(Value(of));
    }
    Advance();
    return list;
  }

  static BinaryData Bytes(const std::string& hex) {
    BinaryData data;
    data.bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      unsigned byte = 0;
      // Hex has let through only hex digits in pairs, so the conversion cannot fail and its result
      // is not checked: 0A gives 10.
      std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16);
      data.bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    return data;
  }

  Lexer lexer_;
  const std::string& source_;
  Token current_{TokenKind::End, "", 1};
  int depth_ = 0;
};

}  // namespace

StreamObject ParseFormStream(std::string_view text, const std::string& source) {
  return Parser(text, source).Document();
}

}  // namespace platform
