/*
 * Reads JSON text into MiniJson values by recursive descent. readObject and readArray skip leading
 * white space, and parseValue dispatches on the first character. Invalid UTF-8 is repaired before
 * reading, nesting is capped by enterNesting, and an object keeps one member per key. Syntax
 * failures throw MiniJson::Error with a message naming the UTF-16 position and what was expected.
 * Some failures inside strings throw errors of other kinds that carry no message.
 */
#include "core/shared/mini_json.h"

#include <iterator>
#include <unordered_map>

#include "core/shared/text/text.h"

namespace velkor::shared {

namespace {

// First code points of the BMP's blocks of ten decimal digits (Unicode category Nd). The
// number scan takes them like ASCII digits; only ASCII tokens convert.
constexpr char32_t DIGIT_BLOCKS[] = {0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6,
                                     0x0C66, 0x0CE6, 0x0D66, 0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0,
                                     0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90, 0x1B50, 0x1BB0, 0x1C40, 0x1C50, 0xA620,
                                     0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10};

bool isDecimalDigit(char32_t cp) {
  // Linear test against each block start: U+0663 lies in [U+0660, U+066A) and counts, while U+066A
  // does not.
  for (char32_t start : DIGIT_BLOCKS) {
    if (cp >= start && cp < start + 10) return true;
  }
  return false;
}

bool isAsciiNumberChar(char c) {
  // The test is loose because the scan only marks where the token ends. parseDouble then decides
  // whether "1-2" or "e5" is a number.
  return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

[[noreturn]] void failWithoutMessage(MiniJson::Error::Kind kind) { throw MiniJson::Error(kind, std::nullopt); }

// Objects this large get a key index while they are read, so repeated keys stay linear.
constexpr std::size_t INDEX_FROM_SIZE = 32;

}  // namespace

MiniJson::Object MiniJson::readObject(std::string_view text) {
  Parser parser(text);
  parser.skipWs();
  // Nothing after the closing brace is read, so trailing text does not fail.
  return parser.parseObject();
}

MiniJson::Array MiniJson::readArray(std::string_view text) {
  Parser parser(text);
  parser.skipWs();
  return parser.parseArray();
}

const MiniJson::Value* MiniJson::Object::find(std::string_view key) const {
  for (const Member& m : members_) {
    if (m.key == key) return &m.value;
  }
  return nullptr;
}

bool MiniJson::Object::operator==(const Object& other) const {
  // Member order does not count. Equal sizes and unique keys make it enough that every key here is
  // found with an equal value in the other object, so {"a":1,"b":2} equals {"b":2,"a":1}.
  if (members_.size() != other.members_.size()) return false;
  for (const Member& m : members_) {
    const Value* v = other.find(m.key);
    if (v == nullptr || !(*v == m.value)) return false;
  }
  return true;
}

MiniJson::Parser::Parser(std::string_view text) : text_(text) {
  // Repairing first lets every later byte test and decode assume valid UTF-8. text_ then views
  // repaired_, so error positions count in the repaired text.
  if (!text::isValidUtf8(text)) {
    repaired_ = text::sanitizeUtf8(text);
    text_ = repaired_;
  }
}

// Positions are UTF-16 units before pos_, not bytes: after "é" the position is 1, not 2.
std::size_t MiniJson::Parser::position() const { return text::utf16Length(text_.substr(0, pos_)); }

void MiniJson::Parser::fail(std::string_view expected) const {
  std::string message = "JSON 解析失败（位置 ";
  message += std::to_string(position());
  message += "，期望 ";
  message += expected;
  message += "）";
  throw Error(Error::Kind::Syntax, std::move(message));
}

void MiniJson::Parser::skipWs() { pos_ = text::skipWhitespace(text_, pos_); }

char32_t MiniJson::Parser::peek() {
  if (pos_ >= text_.size()) fail("输入结束");
  const auto c = static_cast<unsigned char>(text_[pos_]);
  if (c < 0x80) return c;
  std::size_t next = pos_;
  return text::decodeUtf8(text_, next);
}

void MiniJson::Parser::expect(char ch) {
  if (pos_ < text_.size() && text_[pos_] == ch) {
    ++pos_;
    return;
  }
  fail(std::string("'") + ch + "'");
}

void MiniJson::Parser::expectWord(std::string_view word) {
  if (text_.substr(pos_, word.size()) != word) fail(word);
  pos_ += word.size();
}

void MiniJson::Parser::enterNesting() {
  if (depth_ >= MAX_DEPTH) fail("嵌套不超过 " + std::to_string(MAX_DEPTH) + " 层");
  ++depth_;
}

MiniJson::Value MiniJson::Parser::parseValue() {
  skipWs();
  switch (peek()) {
    case '"': return Value(parseString());
    case '{': return Value(parseObject());
    case '[': return Value(parseArray());
    case 't': expectWord("true"); return Value(true);
    case 'f': expectWord("false"); return Value(false);
    case 'n': expectWord("null"); return Value();
    // Any other first character goes to parseNumber, so a stray letter fails as a missing number.
    default: return Value(parseNumber());
  }
}

double MiniJson::Parser::parseNumber() {
  const std::size_t start = pos_;
  bool ascii = true;
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (static_cast<unsigned char>(c) < 0x80) {
      if (!isAsciiNumberChar(c)) break;
      ++pos_;
      continue;
    }
    std::size_t next = pos_;
    // A non-ASCII decimal digit extends the token but marks it unconvertible, so "١٢" fails as a
    // number rather than ending the token. Any other non-ASCII character ends the token.
    if (!isDecimalDigit(text::decodeUtf8(text_, next))) break;
    ascii = false;
    pos_ = next;
  }
  const std::string_view token = text_.substr(start, pos_ - start);
  std::optional<double> value;
  if (ascii && !token.empty()) value = text::parseDouble(token);
  if (!value) fail("数字");
  return *value;
}

MiniJson::Object MiniJson::Parser::parseObject() {
  enterNesting();
  expect('{');
  Object object;
  skipWs();
  if (peek() == '}') {
    ++pos_;
    --depth_;
    return object;
  }
  // Members collect on a stack shared by all nesting levels, so each object allocates its
  // member list once, at its exact size.
  const std::size_t base = memberStack_.size();
  std::unordered_map<std::string, std::size_t> index;
  while (true) {
    skipWs();
    // parseString starts with expect('"'), so a trailing comma, as in {"a":1,}, fails here.
    std::string key = parseString();
    skipWs();
    expect(':');
    skipWs();
    Value value = parseValue();
    const std::size_t count = memberStack_.size() - base;
    std::size_t present = count;
    // Below INDEX_FROM_SIZE members, a scan finds an earlier equal key. From then on, the index is
    // built once from the members so far, and emplace either returns the existing position or
    // records the new key at count.
    if (count < INDEX_FROM_SIZE) {
      for (std::size_t i = 0; i < count; ++i) {
        if (memberStack_[base + i].key == key) present = i;
      }
    } else {
      if (index.empty()) {
        for (std::size_t i = 0; i < count; ++i) index.emplace(memberStack_[base + i].key, i);
      }
      // emplace copies key before push_back below moves it; in the other order the index would
      // hold an emptied string.
      present = index.emplace(key, count).first->second;
    }
    if (present < count) {
      // A repeated key keeps its first place and takes the later value, so {"a":1,"b":2,"a":3}
      // reads as a=3, b=2.
      memberStack_[base + present].value = std::move(value);
    } else {
      memberStack_.push_back(Member{std::move(key), std::move(value)});
    }
    skipWs();
    const char32_t c = peek();
    if (c == ',') {
      ++pos_;
      continue;
    }
    if (c == '}') break;
    fail("对象分隔符");
  }
  ++pos_;
  --depth_;
  // Nested objects pushed their members above base and erased them again before returning, so this
  // object's members are exactly the range from base to the end.
  const auto first = memberStack_.begin() + static_cast<std::ptrdiff_t>(base);
  object.members_.assign(std::make_move_iterator(first), std::make_move_iterator(memberStack_.end()));
  memberStack_.erase(first, memberStack_.end());
  return object;
}

MiniJson::Array MiniJson::Parser::parseArray() {
  enterNesting();
  expect('[');
  Array array;
  skipWs();
  if (peek() == ']') {
    ++pos_;
    --depth_;
    return array;
  }
  while (true) {
    skipWs();
    array.push_back(parseValue());
    skipWs();
    // After an element only ',' continues, and anything else must be ']'. So [1,] fails in
    // parseValue, and [1 2] fails here.
    if (peek() != ',') break;
    ++pos_;
  }
  if (peek() != ']') fail("数组分隔符");
  ++pos_;
  --depth_;
  return array;
}

void MiniJson::Parser::appendEscapedUnit(std::string& out, std::uint32_t unit, std::uint32_t& pendingHigh) const {
  // UTF-8 cannot hold a lone surrogate: a \u high half waits for its low half, and a half
  // without its partner becomes U+FFFD.
  const bool high = unit >= 0xD800 && unit <= 0xDBFF;
  const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
  if (pendingHigh != 0) {
    if (low) {
      text::appendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
      pendingHigh = 0;
      return;
    }
    // A high half followed by anything but a low half becomes U+FFFD. The new unit is then handled
    // on its own, possibly as the next pending high half.
    text::appendUtf8(out, 0xFFFD);
    pendingHigh = 0;
  }
  if (high) {
    pendingHigh = unit;
  } else {
    text::appendUtf8(out, low ? 0xFFFD : unit);
  }
}

std::string MiniJson::Parser::parseString() {
  expect('"');
  std::string out;
  std::uint32_t pendingHigh = 0;
  auto flushPending = [&] {
    if (pendingHigh != 0) {
      text::appendUtf8(out, 0xFFFD);
      pendingHigh = 0;
    }
  };
  while (true) {
    if (pos_ >= text_.size()) failWithoutMessage(Error::Kind::IndexOutOfRange);
    const char c = text_[pos_];
    if (c == '"') {
      ++pos_;
      flushPending();
      return out;
    }
    if (c != '\\') {
      // Plain text up to the next quote or backslash is copied as it stands.
      std::size_t end = pos_ + 1;
      while (end < text_.size() && text_[end] != '"' && text_[end] != '\\') ++end;
      // A pending high half followed by plain text has no partner, so it becomes U+FFFD first.
      flushPending();
      out.append(text_.substr(pos_, end - pos_));
      pos_ = end;
      continue;
    }
    ++pos_;
    if (pos_ >= text_.size()) failWithoutMessage(Error::Kind::IndexOutOfRange);
    const char letter = text_[pos_];
    if (static_cast<unsigned char>(letter) >= 0x80) {
      text::decodeUtf8(text_, pos_);
      fail("转义字符");
    }
    ++pos_;
    char plain = 0;
    switch (letter) {
      case '"':
      case '\\':
      case '/': plain = letter; break;
      case 'n': plain = '\n'; break;
      case 'r': plain = '\r'; break;
      case 't': plain = '\t'; break;
      case 'u': {
        std::uint32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
          if (pos_ + i >= text_.size()) failWithoutMessage(Error::Kind::IndexOutOfRange);
          const int d = hexDigit(text_[pos_ + i]);
          if (d < 0) {
            // Fewer than four units left at all is an index failure, else a format failure;
            // neither carries a message.
            const bool enough = text::utf16Length(text_.substr(pos_, 16)) >= 4;
            failWithoutMessage(enough ? Error::Kind::NumberFormat : Error::Kind::IndexOutOfRange);
          }
          unit = unit * 16 + static_cast<std::uint32_t>(d);
        }
        pos_ += 4;
        appendEscapedUnit(out, unit, pendingHigh);
        continue;
      }
      default: fail("转义字符");
    }
    flushPending();
    out.push_back(plain);
  }
}

}  // namespace velkor::shared
