#pragma once
// The transmitter list kept on disk as JSON: {"fetchedAtMs": <int>, "items": [{"norad",
// "name", "mode", "uplinkHz", "downlinkHz", "inverted", "status"}]}. Loads answer the
// whole list or nothing, as TleDiskCache does. Safe to use from any thread: an instance
// holds only its path.

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "core/shared/transmitter.h"

namespace velkor::app {

class TransmitterDiskCache {
 public:
  explicit TransmitterDiskCache(const QString& fileName, const QString& directory = {});

  const QString& filePath() const { return path_; }
  std::optional<std::vector<shared::Transmitter>> load() const;
  // An empty list writes nothing; "fetchedAtMs" is the time of writing.
  bool save(const std::vector<shared::Transmitter>& transmitters) const;

  static std::optional<std::vector<shared::Transmitter>> decode(const QByteArray& json);
  static QByteArray encode(const std::vector<shared::Transmitter>& transmitters, qint64 writtenAtMs);

 private:
  QString path_;
};

}  // namespace velkor::app
