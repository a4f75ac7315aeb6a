#pragma once
// Pieces of the records' text forms: "Type(a=1, b=x)" built field by field, "[a, b]" for
// lists, "null" for absent texts.

#include <cstdint>
#include <optional>
#include <string>

#include "core/shared/text/text.h"

namespace velkor::shared {

// "[" + show(item) joined with ", " + "]".
template <typename Items, typename Show>
std::string listText(const Items& items, Show show) {
  std::string out = "[";
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += ", ";
    out += show(item);
    first = false;
  }
  return out + "]";
}

// With the item type's own toString.
template <typename Items>
std::string listText(const Items& items) {
  return listText(items, [](const auto& item) { return toString(item); });
}

inline std::string orNull(const std::optional<std::string>& text) { return text.value_or("null"); }

// "Type(a=1, b=x)": each add appends one field; doubles in their standard text form.
class RecordText {
 public:
  explicit RecordText(const char* type) : out_(type) { out_ += '('; }
  RecordText& add(const char* name, const std::string& value) {
    if (!first_) out_ += ", ";
    first_ = false;
    out_ += name;
    out_ += '=';
    out_ += value;
    return *this;
  }
  RecordText& add(const char* name, std::int64_t v) { return add(name, std::to_string(v)); }
  RecordText& add(const char* name, std::int32_t v) { return add(name, std::to_string(v)); }
  RecordText& add(const char* name, double v) { return add(name, text::formatDouble(v)); }
  RecordText& add(const char* name, bool v) { return add(name, std::string(v ? "true" : "false")); }
  RecordText& add(const char* name, const std::optional<std::string>& v) { return add(name, orNull(v)); }
  std::string done() const { return out_ + ')'; }

 private:
  std::string out_;
  bool first_ = true;
};

}  // namespace velkor::shared
