/*
 * Implements the JSON value of the AI layer: a variant of null, string, double, bool and shared
 * pointers to object and array containers, with accessors, equality, a compact writer and a
 * recursive-descent reader. Objects keep insertion order in a vector and use a hash index only
 * past sixteen entries, rebuilt lazily in find. Because containers sit behind shared pointers,
 * copying a node shares its object or array instead of duplicating it, and container equality is
 * identity. Reading takes one whole value under a nesting limit and yields nothing on any error.
 */
#include "core/ai/json.h"

#include <bit>
#include <charconv>
#include <cmath>

#include "core/shared/text/text.h"

namespace velkor::ai {

namespace text = velkor::shared::text;

// ---- Nodes -------------------------------------------------------------------------------

Json Json::str(std::string value) {
  // A default-constructed Json is null; each factory replaces the variant with the requested kind.
  Json j;
  j.v_ = std::move(value);
  return j;
}

Json Json::num(double value) {
  Json j;
  j.v_ = value;
  return j;
}

Json Json::boolean(bool value) {
  Json j;
  j.v_ = value;
  return j;
}

// Each call makes a fresh empty container; copies of the returned node share that container.
Json Json::object() { return Json(std::make_shared<Obj>()); }
Json Json::array() { return Json(std::make_shared<Arr>()); }
Json::Json(std::shared_ptr<Obj> obj) : v_(std::move(obj)) {}
Json::Json(std::shared_ptr<Arr> arr) : v_(std::move(arr)) {}

std::optional<double> Json::asNum() const {
  if (const double* d = std::get_if<double>(&v_)) return *d;
  return std::nullopt;
}

std::optional<bool> Json::asBool() const {
  if (const bool* b = std::get_if<bool>(&v_)) return *b;
  return std::nullopt;
}

// Returns a mutable pointer even from a const node, because the node holds only a shared pointer;
// edits through it are seen by every copy.
Json::Obj* Json::asObj() const {
  if (const auto* p = std::get_if<std::shared_ptr<Obj>>(&v_)) return p->get();
  return nullptr;
}

Json::Arr* Json::asArr() const {
  if (const auto* p = std::get_if<std::shared_ptr<Arr>>(&v_)) return p->get();
  return nullptr;
}

std::optional<std::int32_t> Json::intOrNull() const {
  // Numbers go through saturatingToInt32 and strings through parseInt32, so both 7 and "7" give 7;
  // bools, null and containers give nothing.
  if (const double* d = std::get_if<double>(&v_)) return text::saturatingToInt32(*d);
  if (const std::string* s = asStr()) return text::parseInt32(*s);
  return std::nullopt;
}

std::optional<bool> Json::boolOrNull() const {
  if (const bool* b = std::get_if<bool>(&v_)) return *b;
  // Only the exact strings "true" and "false" count; "True" or "1" give nothing.
  if (const std::string* s = asStr()) {
    if (*s == "true") return true;
    if (*s == "false") return false;
  }
  return std::nullopt;
}

bool Json::operator==(const Json& other) const {
  // Different kinds never compare equal, so the number 1 and the string "1" differ.
  if (v_.index() != other.v_.index()) return false;
  switch (kind()) {
    case Kind::Null: return true;
    case Kind::Str: return std::get<std::string>(v_) == std::get<std::string>(other.v_);
    case Kind::Num:
      // Comparing bits makes 0.0 and -0.0 unequal, while a NaN equals another NaN with the same
      // bits.
      return std::bit_cast<std::uint64_t>(std::get<double>(v_)) ==
             std::bit_cast<std::uint64_t>(std::get<double>(other.v_));
    case Kind::Bool: return std::get<bool>(v_) == std::get<bool>(other.v_);
    // Identity, not content: two separately parsed {"a":1} objects are unequal, while a node and
    // its copy are equal.
    case Kind::Obj: return asObj() == other.asObj();
    case Kind::Arr: return asArr() == other.asArr();
  }
  return false;
}

// ---- Objects -----------------------------------------------------------------------------

namespace {
constexpr std::size_t LINEAR_LOOKUP_MAX = 16;  // keys searched linearly below this size
}

std::optional<std::size_t> Json::Obj::find(std::string_view key) const {
  // Up to sixteen entries a linear scan is used and no index is kept.
  if (entries_.size() <= LINEAR_LOOKUP_MAX) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].first == key) return i;
    }
    return std::nullopt;
  }
  // The index is rebuilt whenever its size lags the entries, such as on the first lookup after the
  // seventeenth put; put keeps it in step once it exists.
  if (index_.size() != entries_.size()) {
    index_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
  }
  // The map key is std::string, so the view is copied on each lookup.
  const auto it = index_.find(std::string(key));
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

Json::Obj& Json::Obj::put(std::string_view key, Json value) {
  // An existing key is overwritten in place and keeps its first position, so keys stay unique and
  // write order is first insertion.
  if (const auto i = find(key)) {
    entries_[*i].second = std::move(value);
    return *this;
  }
  if (entries_.empty()) entries_.reserve(4);  // most objects are small; skip the 1-2-4 regrowth
  entries_.emplace_back(std::string(key), std::move(value));
  // An empty index means none has been built yet, and building it is left to find.
  if (!index_.empty()) index_.emplace(entries_.back().first, entries_.size() - 1);
  return *this;
}

const Json* Json::Obj::get(std::string_view key) const {
  const auto i = find(key);
  return i ? &entries_[*i].second : nullptr;
}

const std::string* Json::Obj::getStr(std::string_view key) const {
  const Json* j = get(key);
  return j ? j->asStr() : nullptr;
}

Json::Obj* Json::Obj::getObj(std::string_view key) const {
  const Json* j = get(key);
  return j ? j->asObj() : nullptr;
}

Json::Arr* Json::Obj::getArr(std::string_view key) const {
  const Json* j = get(key);
  return j ? j->asArr() : nullptr;
}

// ---- Writing -----------------------------------------------------------------------------

namespace {

// Only '"', backslash and bytes below 0x20 are escaped; bytes 0x80 and up pass through, so UTF-8
// text is written as is, and plain runs are appended in bulk.
void writeString(std::string& out, std::string_view s) {
  static constexpr char HEX[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + runStart, i - runStart);
    runStart = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out.push_back(HEX[c >> 4]);
        out.push_back(HEX[c & 0xF]);
    }
  }
  out.append(s.data() + runStart, s.size() - runStart);
  out.push_back('"');
}

void writeNumber(std::string& out, double value) {
  // NaN and infinities have no JSON form and are written as 0.
  if (!std::isfinite(value)) {
    out.push_back('0');
    return;
  }
  const std::int64_t t = text::saturatingToInt64(value);
  // A value that survives the int64 round trip prints as an integer: 3.0 is written "3", while 2.5
  // fails the test and goes to formatDouble.
  if (static_cast<double>(t) == value) {
    // 24 bytes hold the 20 characters of the most negative int64.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, t);
    out.append(buf, r.ptr);
    return;
  }
  out += text::formatDouble(value);
}

}  // namespace

// Compact form with no spaces; object keys come out in insertion order.
void Json::stringifyTo(std::string& out) const {
  switch (kind()) {
    case Kind::Null: out += "null"; return;
    case Kind::Str: writeString(out, std::get<std::string>(v_)); return;
    case Kind::Num: writeNumber(out, std::get<double>(v_)); return;
    case Kind::Bool: out += std::get<bool>(v_) ? "true" : "false"; return;
    case Kind::Arr: {
      out.push_back('[');
      bool first = true;
      for (const Json& e : asArr()->list) {
        if (!first) out.push_back(',');
        first = false;
        e.stringifyTo(out);
      }
      out.push_back(']');
      return;
    }
    case Kind::Obj: {
      out.push_back('{');
      bool first = true;
      for (const auto& [key, value] : asObj()->entries()) {
        if (!first) out.push_back(',');
        first = false;
        writeString(out, key);
        out.push_back(':');
        value.stringifyTo(out);
      }
      out.push_back('}');
      return;
    }
  }
}

std::string Json::stringify() const {
  std::string out;
  stringifyTo(out);
  return out;
}

// Debug text; strings are shown raw, without escaping.
std::string toString(const Json& node) {
  switch (node.kind()) {
    case Json::Kind::Null: return "Null";
    case Json::Kind::Str: return "Str(value=" + *node.asStr() + ")";
    case Json::Kind::Num: return "Num(value=" + text::formatDouble(*node.asNum()) + ")";
    case Json::Kind::Bool: return std::string("Bool(value=") + (*node.asBool() ? "true" : "false") + ")";
    case Json::Kind::Obj: return "Obj(" + node.stringify() + ")";
    case Json::Kind::Arr: return "Arr(" + node.stringify() + ")";
  }
  return {};
}

// ---- Reading -----------------------------------------------------------------------------

namespace {

// Reads one value left to right. Every failure sets `ok` false and unwinds; the texts of
// failures stay inside (nothing in the system shows them).
class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : s_(text) {}

  // Starts at depth 0, so a top-level container is at depth 1.
  std::optional<Json> parseWhole() {
    Json value;
    if (!readValue(value, 0)) return std::nullopt;
    skipWhitespace();
    // Trailing whitespace is allowed; anything else, as in "1 2", fails.
    if (pos_ != s_.size()) return std::nullopt;  // text after the value
    return value;
  }

 private:
  // The text is ignored; each call only yields false for the caller to return up the chain.
  bool fail(const char* /*what*/) { return false; }

  // Returns '\0' past the end, so callers can compare without a bounds check.
  char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }

  void skipWhitespace() { pos_ = text::skipWhitespace(s_, pos_); }

  bool expect(std::string_view word) {
    if (s_.substr(pos_, word.size()) != word) return fail("unexpected word");
    pos_ += word.size();
    return true;
  }

  bool readValue(Json& out, int depth) {
    skipWhitespace();
    if (pos_ >= s_.size()) return fail("unexpected end");
    const char c = s_[pos_];
    // The first character decides the kind; literals must match exactly, so "tru" or "nul" fail in
    // expect.
    switch (c) {
      case '"': {
        std::string str;
        if (!readString(str)) return false;
        out = Json::str(std::move(str));
        return true;
      }
      case '{': return readObject(out, depth + 1);
      case '[': return readArray(out, depth + 1);
      case 't':
        if (!expect("true")) return false;
        out = Json::boolean(true);
        return true;
      case 'f':
        if (!expect("false")) return false;
        out = Json::boolean(false);
        return true;
      case 'n':
        if (!expect("null")) return false;
        out = Json();
        return true;
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return readNumber(out);
        return fail("unexpected character");
    }
  }

  bool readObject(Json& out, int depth) {
    // Depth grows by one per nested container, so MAX_DEPTH levels are accepted and one more fails
    // before anything inside is read.
    if (depth > Json::MAX_DEPTH) return fail("nesting too deep");
    ++pos_;
    auto obj = std::make_shared<Json::Obj>();
    skipWhitespace();
    // The empty object is handled up front so the loop below can require a key.
    if (peek() == '}') {
      ++pos_;
      out = Json(std::move(obj));
      return true;
    }
    while (true) {
      skipWhitespace();
      std::string key;
      if (!readString(key)) return false;
      skipWhitespace();
      if (peek() != ':' || pos_ >= s_.size()) return fail("expected ':'");
      ++pos_;
      Json value;
      if (!readValue(value, depth)) return false;
      // A duplicate key keeps its first position and its last value, through put.
      obj->put(key, std::move(value));
      skipWhitespace();
      // After a comma the loop demands another key, so a trailing comma as in {"a":1,} fails in
      // readString.
      if (peek() == ',' && pos_ < s_.size()) {
        ++pos_;
        continue;
      }
      break;
    }
    if (peek() != '}' || pos_ >= s_.size()) return fail("expected '}'");
    ++pos_;
    out = Json(std::move(obj));
    return true;
  }

  bool readArray(Json& out, int depth) {
    if (depth > Json::MAX_DEPTH) return fail("nesting too deep");
    ++pos_;
    auto arr = std::make_shared<Json::Arr>();
    skipWhitespace();
    // The empty array is handled up front; a trailing comma as in [1,] fails in readValue.
    if (peek() == ']' && pos_ < s_.size()) {
      ++pos_;
      out = Json(std::move(arr));
      return true;
    }
    while (true) {
      Json value;
      if (!readValue(value, depth)) return false;
      arr->list.push_back(std::move(value));
      skipWhitespace();
      if (peek() == ',' && pos_ < s_.size()) {
        ++pos_;
        continue;
      }
      break;
    }
    if (peek() != ']' || pos_ >= s_.size()) return fail("expected ']'");
    ++pos_;
    out = Json(std::move(arr));
    return true;
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // The four characters after "\u", read as a signed base-16 number ("+041" is 0x41);
  // the code unit is its low 16 bits.
  static std::optional<char16_t> hexUnit(std::string_view four) {
    std::size_t i = 0;
    bool negative = false;
    if (four[0] == '+' || four[0] == '-') {
      negative = four[0] == '-';
      i = 1;
    }
    int value = 0;
    for (; i < four.size(); ++i) {
      const int d = hexDigit(four[i]);
      if (d < 0) return std::nullopt;
      value = value * 16 + d;
    }
    if (negative) value = -value;
    // A sign wraps through unsigned, e.g. "-001" gives 0xFFFF.
    return static_cast<char16_t>(static_cast<unsigned>(value) & 0xFFFFu);
  }

  // Reads "\uXXXX" at pos_ (just after the backslash and 'u' were seen at pos_-2).
  bool readUnicodeEscape(std::string& out) {
    // Four characters must remain; a short escape at the end of the text fails.
    if (s_.size() - pos_ < 4) return fail("bad unicode escape");
    const auto unit = hexUnit(s_.substr(pos_, 4));
    if (!unit) return fail("bad unicode escape");
    pos_ += 4;
    const char16_t u = *unit;
    if (u >= 0xD800 && u <= 0xDBFF) {
      // A high surrogate joins an escaped low surrogate that follows at once.
      if (s_.size() - pos_ >= 6 && s_[pos_] == '\\' && s_[pos_ + 1] == 'u') {
        const auto low = hexUnit(s_.substr(pos_ + 2, 4));
        // If the next escape is not a low surrogate it stays unread and is handled as its own
        // escape on the next loop.
        if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
          pos_ += 6;
          text::appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(*low) - 0xDC00));
          return true;
        }
      }
    }
    // Lone surrogates cannot live in UTF-8 text: they become U+FFFD.
    text::appendUtf8(out, u);
    return true;
  }

  bool readString(std::string& out) {
    if (peek() != '"' || pos_ >= s_.size()) return fail("expected string");
    ++pos_;
    std::size_t runStart = pos_;
    while (true) {
      while (pos_ < s_.size() && s_[pos_] != '"' && s_[pos_] != '\\') ++pos_;
      if (pos_ >= s_.size()) return fail("unterminated string");
      out.append(s_.data() + runStart, pos_ - runStart);
      if (s_[pos_] == '"') {
        ++pos_;
        return true;
      }
      ++pos_;  // backslash
      if (pos_ >= s_.size()) return fail("unterminated string");
      const char e = s_[pos_++];
      switch (e) {
        case '"': out.push_back('"'); break;
        case '/': out.push_back('/'); break;
        case '\\': out.push_back('\\'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u':
          if (!readUnicodeEscape(out)) return false;
          break;
        // Any other escape letter, such as \x, fails the parse.
        default: return fail("bad escape");
      }
      runStart = pos_;
    }
  }

  void skipDigits() {
    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
  }

  bool readNumber(Json& out) {
    // The scan only marks the loose extent of the number; whether the slice is valid is left to
    // text::parseDouble.
    const std::size_t start = pos_;
    if (peek() == '-') ++pos_;
    skipDigits();
    if (peek() == '.') {
      ++pos_;
      skipDigits();
    }
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      skipDigits();
    }
    // For example, "-12.5e3" is scanned as one slice and parsed to -12500.
    const auto value = text::parseDouble(s_.substr(start, pos_ - start));
    if (!value) return fail("bad number");
    out = Json::num(*value);
    return true;
  }

  // A non-owning view: the text must outlive the parser, which lives only inside Json::parse.
  std::string_view s_;
  std::size_t pos_ = 0;
};

}  // namespace

// Yields nothing on any syntax error, on nesting past MAX_DEPTH, or on text after the value.
std::optional<Json> Json::parse(std::string_view text) { return JsonParser(text).parseWhole(); }

}  // namespace velkor::ai
