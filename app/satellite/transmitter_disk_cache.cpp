/*
 * Keeps the transmitter list as one JSON file in the tracker cache folder, with TrackerCacheFile
 * giving the path, the read and the atomic write. decode is all-or-nothing. A parse error, a
 * non-object root, a "fetchedAtMs" that int64Member rejects, a missing or empty "items" array, or
 * any item with a field absent or of the wrong type gives nullopt rather than a partial list.
 * encode writes exactly the shape decode checks, so a saved list loads back field for field.
 */
#include "app/satellite/transmitter_disk_cache.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/satellite/tracker_cache_file.h"
#include "app/satellite/tracker_json.h"

namespace velkor::app {

using shared::Transmitter;

TransmitterDiskCache::TransmitterDiskCache(const QString& fileName, const QString& directory)
    : path_(
          TrackerCacheFile::pathIn(directory.isEmpty() ? TrackerCacheFile::defaultDirectory() : directory, fileName)) {}

std::optional<std::vector<Transmitter>> TransmitterDiskCache::load() const {
  const std::optional<QByteArray> bytes = TrackerCacheFile::read(path_);
  // A file that gives no bytes means no list, just as bytes that fail to decode do.
  if (!bytes) return std::nullopt;
  return decode(*bytes);
}

bool TransmitterDiskCache::save(const std::vector<Transmitter>& transmitters) const {
  // Refusing an empty list keeps the previous file in place. decode would reject an empty "items"
  // array anyway.
  if (transmitters.empty()) return false;
  return TrackerCacheFile::writeAtomically(path_, encode(transmitters, QDateTime::currentMSecsSinceEpoch()));
}

std::optional<std::vector<Transmitter>> TransmitterDiskCache::decode(const QByteArray& json) {
  using namespace cachejson;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonObject root = doc.object();
  const QJsonValue itemsValue = root.value(QLatin1String("items"));
  // "fetchedAtMs" is checked only for presence and type. Its value is never returned to the
  // caller.
  if (!int64Member(root, QLatin1String("fetchedAtMs")) || !itemsValue.isArray()) return std::nullopt;
  const QJsonArray array = itemsValue.toArray();
  // An empty array counts as no cache, matching save's refusal to write one.
  if (array.isEmpty()) return std::nullopt;
  std::vector<Transmitter> out;
  out.reserve(static_cast<std::size_t>(array.size()));
  for (const QJsonValue& item : array) {
    if (!item.isObject()) return std::nullopt;
    const QJsonObject o = item.toObject();
    const std::optional<qint32> norad = int32Member(o, QLatin1String("norad"));
    std::optional<std::string> name = stringMember(o, QLatin1String("name"));
    std::optional<std::string> mode = stringMember(o, QLatin1String("mode"));
    const std::optional<qint64> uplink = int64Member(o, QLatin1String("uplinkHz"));
    const std::optional<qint64> downlink = int64Member(o, QLatin1String("downlinkHz"));
    const std::optional<bool> inverted = boolMember(o, QLatin1String("inverted"));
    std::optional<std::string> status = stringMember(o, QLatin1String("status"));
    // One missing or mistyped field rejects the whole file, not just this item.
    if (!norad || !name || !mode || !uplink || !downlink || !inverted || !status) return std::nullopt;
    out.push_back({*norad, std::move(*name), std::move(*mode), *uplink, *downlink, *inverted, std::move(*status)});
  }
  return out;
}

QByteArray TransmitterDiskCache::encode(const std::vector<Transmitter>& transmitters, qint64 writtenAtMs) {
  QJsonArray array;
  for (const Transmitter& t : transmitters) {
    // The keys match those decode reads. Frequencies pass through qint64 so QJsonValue's 64-bit
    // integer constructor is used.
    array.append(QJsonObject{{"norad", t.norad},
                             {"name", QString::fromStdString(t.name)},
                             {"mode", QString::fromStdString(t.mode)},
                             {"uplinkHz", static_cast<qint64>(t.uplinkHz)},
                             {"downlinkHz", static_cast<qint64>(t.downlinkHz)},
                             {"inverted", t.inverted},
                             {"status", QString::fromStdString(t.status)}});
  }
  // Compact output with the caller's timestamp; save passes the current time.
  return QJsonDocument(QJsonObject{{"fetchedAtMs", writtenAtMs}, {"items", array}}).toJson(QJsonDocument::Compact);
}

}  // namespace velkor::app
