#pragma once
// MiniJson: the small JSON reader behind the service clients and the category store.
// It reads objects, arrays, strings, numbers (as double), booleans and null, and reports
// failures in one message format: "JSON 解析失败（位置 N，期望 X）", N counted in UTF-16
// code units from 0. A string cut short and a malformed \u escape fail without a message
// (callers show "null" for them). Nesting is capped at MAX_DEPTH so hostile input cannot
// exhaust the stack. Text after the top-level value is never looked at.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velkor::shared {

class MiniJson {
 public:
  class Value;
  class Object;
  struct Member;
  using Array = std::vector<Value>;
  class Error;
  class Parser;

  // Deepest nesting of objects and arrays accepted.
  static constexpr int MAX_DEPTH = 256;

  // skipWs() then parseObject() / parseArray(); throws MiniJson::Error.
  static Object readObject(std::string_view text);
  static Array readArray(std::string_view text);
};

// An object: members in the order their keys first appeared; a repeated key keeps its first
// place and takes the later value.
class MiniJson::Object {
 public:
  const Value* find(std::string_view key) const;
  std::size_t size() const;
  bool empty() const;
  std::vector<Member>::const_iterator begin() const;
  std::vector<Member>::const_iterator end() const;

  // Order-insensitive, as map equality is.
  bool operator==(const Object& other) const;

 private:
  friend class Parser;
  std::vector<Member> members_;
};

class MiniJson::Value {
 public:
  // Defined below, once Member is complete.
  Value();
  Value(std::nullptr_t);
  Value(bool b);
  Value(double d);
  Value(std::string s);
  Value(const char* s);
  Value(Array a);
  Value(Object o);

  bool isNull() const { return std::holds_alternative<std::nullptr_t>(data_); }
  // Each gives the value when it is of that kind, else nullptr.
  const bool* asBool() const { return std::get_if<bool>(&data_); }
  const double* asNumber() const { return std::get_if<double>(&data_); }
  const std::string* asString() const { return std::get_if<std::string>(&data_); }
  const Array* asArray() const { return std::get_if<Array>(&data_); }
  const Object* asObject() const { return std::get_if<Object>(&data_); }

  bool operator==(const Value& other) const { return data_ == other.data_; }

 private:
  std::variant<std::nullptr_t, bool, double, std::string, Array, Object> data_;
};

struct MiniJson::Member {
  std::string key;
  Value value;
};

inline MiniJson::Value::Value() = default;
inline MiniJson::Value::Value(std::nullptr_t) {}
inline MiniJson::Value::Value(bool b) : data_(b) {}
inline MiniJson::Value::Value(double d) : data_(d) {}
inline MiniJson::Value::Value(std::string s) : data_(std::move(s)) {}
inline MiniJson::Value::Value(const char* s) : data_(std::string(s)) {}
inline MiniJson::Value::Value(Array a) : data_(std::move(a)) {}
inline MiniJson::Value::Value(Object o) : data_(std::move(o)) {}
inline std::size_t MiniJson::Object::size() const { return members_.size(); }
inline bool MiniJson::Object::empty() const { return members_.empty(); }
inline std::vector<MiniJson::Member>::const_iterator MiniJson::Object::begin() const { return members_.begin(); }
inline std::vector<MiniJson::Member>::const_iterator MiniJson::Object::end() const { return members_.end(); }

class MiniJson::Error : public std::exception {
 public:
  enum class Kind {
    Syntax,           // grammar failure, carries the message
    IndexOutOfRange,  // input ended inside a string or a \u escape; no message
    NumberFormat,     // \u escape that is not four hex digits; no message
  };

  Error(Kind kind, std::optional<std::string> message) : kind_(kind), message_(std::move(message)) {}

  Kind kind() const { return kind_; }
  const std::optional<std::string>& message() const { return message_; }
  // The message, or "null" for the failures that carry none.
  const char* what() const noexcept override { return message_ ? message_->c_str() : "null"; }

 private:
  Kind kind_;
  std::optional<std::string> message_;
};

// One parser per text; members advance the position past what they read and throw
// MiniJson::Error on failure.
class MiniJson::Parser {
 public:
  // Takes a view of `text`; the text must outlive the parser. Malformed UTF-8 is read as
  // U+FFFD (the parser then keeps its own repaired copy).
  explicit Parser(std::string_view text);
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  void skipWs();
  // The character at the position; fails with "输入结束" at the end.
  char32_t peek();
  void expect(char ch);
  void expectWord(std::string_view word);
  Value parseValue();
  Object parseObject();
  Array parseArray();
  std::string parseString();
  [[noreturn]] void fail(std::string_view expected) const;

  // Position of the next unread character, in UTF-16 code units.
  std::size_t position() const;

 private:
  double parseNumber();
  void appendEscapedUnit(std::string& out, std::uint32_t unit, std::uint32_t& pendingHigh) const;
  void enterNesting();

  std::string repaired_;
  std::string_view text_;
  std::size_t pos_ = 0;  // byte offset into text_
  int depth_ = 0;
  std::vector<Member> memberStack_;  // members of the objects being read, innermost last
};

}  // namespace velkor::shared
