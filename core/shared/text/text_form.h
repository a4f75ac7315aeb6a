#pragma once
// Pieces of the records' text forms: "[a, b]" for lists, "null" for absent texts.

#include <optional>
#include <string>

namespace velkor::shared::text {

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

}  // namespace velkor::shared::text
