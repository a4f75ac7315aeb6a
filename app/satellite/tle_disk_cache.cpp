/*
 * Saves and loads a TLE catalogue with its fetch time through TrackerCacheFile, with encode and
 * decode turning records into JSON and back. The path is fixed at construction; when no directory
 * is given and the platform has no cache folder, it is empty and every load and save fails.
 */
#include "app/satellite/tle_disk_cache.h"

#include "app/satellite/tracker_cache_file.h"
#include "app/satellite/tracker_json.h"
#include "core/shared/mini_json.h"

namespace velkor::app {

using data::satellite::tle::TleRecord;

TleDiskCache::TleDiskCache(const QString& fileName, const QString& directory)
    : path_(
          TrackerCacheFile::pathIn(directory.isEmpty() ? TrackerCacheFile::defaultDirectory() : directory, fileName)) {}

std::optional<TleDiskCache::Contents> TleDiskCache::load() const {
  const std::optional<QByteArray> bytes = TrackerCacheFile::read(path_);
  if (!bytes) return std::nullopt;
  // A file that does not decode reads the same as a missing file.
  return decode(*bytes);
}

bool TleDiskCache::save(const std::vector<TleRecord>& records, qint64 fetchedAtMs) const {
  // An empty list is refused before touching the file, so the previous file stays.
  if (records.empty()) return false;
  return TrackerCacheFile::writeAtomically(path_, encode(records, fetchedAtMs));
}

std::optional<TleDiskCache::Contents> TleDiskCache::decode(const QByteArray& json) {
  using shared::MiniJson;
  using namespace cachejson;
  try {
    const MiniJson::Object root = MiniJson::readObject(std::string_view(json.constData(), json.size()));
    const std::optional<qint64> fetchedAtMs = int64Member(root, "fetchedAtMs");
    const MiniJson::Value* recordsValue = root.find("records");
    const MiniJson::Array* array = recordsValue ? recordsValue->asArray() : nullptr;
    // fetchedAtMs must be a whole number within ±2^53 and the list non-empty; any fault returns
    // nothing.
    if (!fetchedAtMs || !array || array->empty()) return std::nullopt;
    Contents out;
    out.fetchedAtMs = *fetchedAtMs;
    out.records.reserve(array->size());
    for (const MiniJson::Value& item : *array) {
      const MiniJson::Object* o = item.asObject();
      // One bad record rejects the whole catalogue rather than loading part of it.
      if (!o) return std::nullopt;
      const std::string* name = stringMember(*o, "name");
      const std::optional<qint32> norad = int32Member(*o, "norad");
      const std::string* line1 = stringMember(*o, "line1");
      const std::string* line2 = stringMember(*o, "line2");
      if (!name || !norad || !line1 || !line2) return std::nullopt;
      out.records.push_back({*name, *norad, *line1, *line2});
    }
    return out;
  } catch (const MiniJson::Error&) {
    return std::nullopt;
  }
}

QByteArray TleDiskCache::encode(const std::vector<TleRecord>& records, qint64 fetchedAtMs) {
  // Written by hand: a catalogue of twelve thousand sets is saved on the GUI thread.
  QByteArray out;
  // About 200 bytes per record plus 64 for the wrapper, so the buffer rarely grows while
  // appending.
  out.reserve(static_cast<qsizetype>(records.size()) * 200 + 64);
  out.append("{\"fetchedAtMs\":").append(QByteArray::number(fetchedAtMs)).append(",\"records\":[");
  for (std::size_t i = 0; i < records.size(); ++i) {
    const TleRecord& r = records[i];
    if (i > 0) out.append(',');
    out.append("{\"name\":");
    cachejson::appendString(out, r.name);
    out.append(",\"norad\":").append(QByteArray::number(r.norad)).append(",\"line1\":");
    cachejson::appendString(out, r.line1);
    out.append(",\"line2\":");
    cachejson::appendString(out, r.line2);
    // Keys are written in the same order for every record; decode looks them up by name, so the
    // order does not matter to it.
    out.append('}');
  }
  out.append("]}");
  return out;
}

}  // namespace velkor::app
