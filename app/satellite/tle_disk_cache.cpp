#include "app/satellite/tle_disk_cache.h"

#include "app/satellite/tracker_cache_file.h"
#include "app/satellite/tracker_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velkor::app {

using data::satellite::tle::TleRecord;

TleDiskCache::TleDiskCache(const QString& fileName, const QString& directory)
    : path_(TrackerCacheFile::pathIn(directory.isEmpty() ? TrackerCacheFile::defaultDirectory() : directory,
                                     fileName)) {}

std::optional<TleDiskCache::Contents> TleDiskCache::load() const {
    const std::optional<QByteArray> bytes = TrackerCacheFile::read(path_);
    if (!bytes) return std::nullopt;
    return decode(*bytes);
}

bool TleDiskCache::save(const std::vector<TleRecord>& records, qint64 fetchedAtMs) const {
    if (records.empty()) return false;
    return TrackerCacheFile::writeAtomically(path_, encode(records, fetchedAtMs));
}

std::optional<TleDiskCache::Contents> TleDiskCache::decode(const QByteArray& json) {
    using namespace cachejson;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject root = doc.object();
    const std::optional<qint64> fetchedAtMs = int64Member(root, QLatin1String("fetchedAtMs"));
    const QJsonValue recordsValue = root.value(QLatin1String("records"));
    if (!fetchedAtMs || !recordsValue.isArray()) return std::nullopt;
    const QJsonArray array = recordsValue.toArray();
    if (array.isEmpty()) return std::nullopt;
    Contents out;
    out.fetchedAtMs = *fetchedAtMs;
    out.records.reserve(static_cast<std::size_t>(array.size()));
    for (const QJsonValue& item : array) {
        if (!item.isObject()) return std::nullopt;
        const QJsonObject o = item.toObject();
        std::optional<std::string> name = stringMember(o, QLatin1String("name"));
        const std::optional<qint32> norad = int32Member(o, QLatin1String("norad"));
        std::optional<std::string> line1 = stringMember(o, QLatin1String("line1"));
        std::optional<std::string> line2 = stringMember(o, QLatin1String("line2"));
        if (!name || !norad || !line1 || !line2) return std::nullopt;
        out.records.push_back({std::move(*name), *norad, std::move(*line1), std::move(*line2)});
    }
    return out;
}

QByteArray TleDiskCache::encode(const std::vector<TleRecord>& records, qint64 fetchedAtMs) {
    QJsonArray array;
    for (const TleRecord& r : records) {
        array.append(QJsonObject{{"name", QString::fromStdString(r.name)},
                                 {"norad", r.norad},
                                 {"line1", QString::fromStdString(r.line1)},
                                 {"line2", QString::fromStdString(r.line2)}});
    }
    return QJsonDocument(QJsonObject{{"fetchedAtMs", fetchedAtMs}, {"records", array}})
        .toJson(QJsonDocument::Compact);
}

}  // namespace velkor::app
