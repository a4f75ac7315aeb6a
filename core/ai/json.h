#pragma once
// The JSON tree of the AI core: request bodies, stream events, tool schemas, arguments and
// results, the stored configuration and conversations all pass through it.
//
// A `Json` is a small handle. Null, strings, numbers and booleans are values; objects and
// arrays are shared by reference (copying a handle shares the same object), so a node put
// into two trees shows later changes in both, and they compare by identity.
// Text is UTF-8. `parse` never throws: anything but one well-formed value answers nullopt,
// and nesting deeper than MAX_DEPTH is refused instead of exhausting the stack.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace velkor::ai {

class Json {
 public:
  enum class Kind { Null, Str, Num, Bool, Obj, Arr };
  class Obj;
  class Arr;

  // Deepest nesting of objects and arrays that `parse` accepts.
  static constexpr int MAX_DEPTH = 512;

  Json() = default;  // null
  static Json null() { return Json(); }
  static Json str(std::string value);
  static Json num(double value);
  static Json boolean(bool value);
  static Json object();  // a new empty object
  static Json array();   // a new empty array
  explicit Json(std::shared_ptr<Obj> obj);
  explicit Json(std::shared_ptr<Arr> arr);

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isNull() const { return kind() == Kind::Null; }

  // Readers answer nothing when the node is of another kind.
  const std::string* asStr() const { return std::get_if<std::string>(&v_); }
  std::optional<double> asNum() const;
  std::optional<bool> asBool() const;
  // Objects and arrays are shared, so a handle gives mutable access.
  Obj* asObj() const;
  Arr* asArr() const;

  // A 32-bit integer from a number (truncated, saturating, NaN -> 0) or from a string of
  // decimal digits with an optional sign.
  std::optional<std::int32_t> intOrNull() const;
  // A boolean, or the exact strings "true" / "false".
  std::optional<bool> boolOrNull() const;

  std::string stringify() const;
  void stringifyTo(std::string& out) const;
  static std::optional<Json> parse(std::string_view text);

  // Values compare structurally (numbers by bit pattern), objects and arrays by identity.
  bool operator==(const Json& other) const;

 private:
  std::variant<std::monostate, std::string, double, bool, std::shared_ptr<Obj>, std::shared_ptr<Arr>> v_;
};

// An object keeps its keys unique and in first-insertion order.
class Json::Obj {
 public:
  using Entry = std::pair<std::string, Json>;

  Obj& put(std::string_view key, Json value);
  Obj& put(std::string_view key, std::string value) { return put(key, Json::str(std::move(value))); }
  Obj& put(std::string_view key, std::string_view value) { return put(key, Json::str(std::string(value))); }
  Obj& put(std::string_view key, const char* value) { return put(key, Json::str(value)); }
  Obj& put(std::string_view key, int value) { return put(key, Json::num(value)); }
  Obj& put(std::string_view key, long value) { return put(key, Json::num(static_cast<double>(value))); }
  Obj& put(std::string_view key, long long value) { return put(key, Json::num(static_cast<double>(value))); }
  Obj& put(std::string_view key, double value) { return put(key, Json::num(value)); }
  Obj& put(std::string_view key, bool value) { return put(key, Json::boolean(value)); }
  Obj& putNull(std::string_view key) { return put(key, Json()); }

  const Json* get(std::string_view key) const;
  // Typed lookups: nothing when the key is missing or holds another kind.
  const std::string* getStr(std::string_view key) const;
  Obj* getObj(std::string_view key) const;
  Arr* getArr(std::string_view key) const;

  const std::vector<Entry>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  std::optional<std::size_t> find(std::string_view key) const;
  std::vector<Entry> entries_;
  // Built once an object grows past a handful of keys, so hostile input stays linear.
  mutable std::unordered_map<std::string, std::size_t> index_;
};

class Json::Arr {
 public:
  Arr& add(Json value) {
    list.push_back(std::move(value));
    return *this;
  }
  Arr& add(std::string value) { return add(Json::str(std::move(value))); }
  Arr& add(const char* value) { return add(Json::str(value)); }

  std::vector<Json> list;
};

// Debug text of a node ("Str(value=…)", "Num(value=…)", "Obj(…)"); never a wire format.
std::string toString(const Json& node);

}  // namespace velkor::ai
