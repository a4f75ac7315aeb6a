#pragma once
// A catalogue kept on disk as JSON: {"fetchedAtMs": <int>, "records": [{"name", "norad",
// "line1", "line2"}]}. A load answers the whole list or nothing: any fault in the file
// (bad JSON, a missing key, a wrong type, a number outside 32 bits, an empty list, a file
// that is too large or not a file) reads as no cache and leaves the file as it is.

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "core/data/satellite/tle/tle_record.h"

namespace velkor::app {

class TleDiskCache {
 public:
  struct Contents {
    std::vector<data::satellite::tle::TleRecord> records;
    qint64 fetchedAtMs = 0;
  };

  // The file `fileName` in `directory` (the per-user cache folder when empty).
  explicit TleDiskCache(const QString& fileName, const QString& directory = {});

  const QString& filePath() const { return path_; }
  std::optional<Contents> load() const;
  // An empty list writes nothing. Answers whether the file was replaced; the tracker
  // ignores failures (the previous file stays).
  bool save(const std::vector<data::satellite::tle::TleRecord>& records, qint64 fetchedAtMs) const;

  static std::optional<Contents> decode(const QByteArray& json);
  static QByteArray encode(const std::vector<data::satellite::tle::TleRecord>& records, qint64 fetchedAtMs);

 private:
  QString path_;
};

}  // namespace velkor::app
