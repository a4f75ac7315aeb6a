/*
 * Converts a SatelliteCategoryConfig to the stored JSON text and back. encode writes the text by
 * hand with joined and quote, so no whitespace appears. decode reads it with MiniJson and then
 * filters it, reading the categories first because their ids decide which membership ids survive.
 */
#include "core/shared/category_config_codec.h"

#include "core/shared/mini_json.h"
#include "core/shared/text/text.h"

namespace velkor::shared {

// Only backslash and double quote get a backslash. Every other byte, control characters and UTF-8
// included, is copied as it stands, so a"b becomes "a\"b".
std::string CategoryConfigCodec::quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

namespace {

// The items written by `write`, separated by commas.
template <typename Items, typename Write>
std::string joined(const Items& items, Write write) {
  std::string out;
  for (const auto& item : items) {
    // The comma test looks at out, so it relies on every write giving non-empty text, as all the
    // writers in encode do.
    if (!out.empty()) out.push_back(',');
    out += write(item);
  }
  return out;
}

}  // namespace

std::string CategoryConfigCodec::encode(const SatelliteCategoryConfig& config) {
  const std::string categories = joined(config.categories, [](const SatelliteCategory& c) {
    return "{\"id\":" + quote(c.id) + ",\"name\":" + quote(c.name) + ",\"sortOrder\":" + std::to_string(c.sortOrder) +
           "}";
  });
  // Keys are the numbers written in decimal, and decode reads them back with parseInt32.
  const std::string membership = joined(config.membership, [](const auto& entry) {
    return "\"" + std::to_string(entry.first) + "\":[" + joined(entry.second, quote) + "]";
  });
  const std::string flags = joined(config.reminderFlags, [](std::int32_t n) { return std::to_string(n); });
  return "{\"categories\":[" + categories + "],\"membership\":{" + membership + "},\"reminderFlags\":[" + flags + "]}";
}

namespace {

using Object = MiniJson::Object;

std::vector<SatelliteCategory> readCategories(const Object& root) {
  std::vector<SatelliteCategory> categories;
  const MiniJson::Value* list = root.find("categories");
  if (list == nullptr || list->asArray() == nullptr) return categories;
  for (const auto& element : *list->asArray()) {
    const Object* object = element.asObject();
    if (object == nullptr) continue;
    const MiniJson::Value* id = object->find("id");
    // An element without a non-blank string id is dropped. The id is stored trimmed, a missing or
    // non-string name gives "", and a missing sortOrder gives 0.
    if (id == nullptr || id->asString() == nullptr) continue;
    const std::string_view trimmedId = text::trim(*id->asString());
    if (trimmedId.empty()) continue;
    const MiniJson::Value* name = object->find("name");
    const MiniJson::Value* order = object->find("sortOrder");
    categories.push_back(SatelliteCategory{
        std::string(trimmedId),
        name && name->asString() ? *name->asString() : std::string(),
        order && order->asNumber() ? text::saturatingToInt32(*order->asNumber()) : 0,
    });
  }
  return categories;
}

}  // namespace

SatelliteCategoryConfig CategoryConfigCodec::decode(std::string_view json) {
  SatelliteCategoryConfig config;
  if (text::isBlank(json)) return config;
  Object root;
  try {
    root = MiniJson::readObject(json);
  } catch (const MiniJson::Error&) {
    return config;
  }

  config.categories = readCategories(root);
  // Category ids are trimmed, but membership ids are compared as written, so "a " does not match a
  // category read as "a".
  OrderedSet<std::string> knownIds;
  for (const auto& c : config.categories) knownIds.insert(c.id);

  if (const MiniJson::Value* membership = root.find("membership"); membership && membership->asObject()) {
    for (const auto& member : *membership->asObject()) {
      const auto number = text::parseInt32(member.key);
      const MiniJson::Array* ids = member.value.asArray();
      // A key that is not a positive int32, or a value that is not an array, drops the whole
      // entry. An entry left without any id is not stored either.
      if (!number || *number <= 0 || ids == nullptr) continue;
      SatelliteCategoryConfig::IdSet set;
      for (const auto& id : *ids) {
        const std::string* s = id.asString();
        if (s == nullptr || text::isBlank(*s)) continue;
        // Without any category read, ids are kept as they are.
        if (!knownIds.empty() && !knownIds.contains(*s)) continue;
        set.insert(*s);
      }
      if (!set.empty()) config.membership.put(*number, std::move(set));
    }
  }

  if (const MiniJson::Value* flags = root.find("reminderFlags"); flags && flags->asArray()) {
    for (const auto& flag : *flags->asArray()) {
      if (const double* n = flag.asNumber()) {
        const std::int32_t number = text::saturatingToInt32(*n);
        // Elements that are not numbers are skipped, and only results above zero are kept.
        if (number > 0) config.reminderFlags.insert(number);
      }
    }
  }
  return config;
}

}  // namespace velkor::shared
