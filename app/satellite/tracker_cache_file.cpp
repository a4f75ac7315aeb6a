#include "app/satellite/tracker_cache_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/platform/checked_save.h"

namespace velkor::app {

QString TrackerCacheFile::defaultDirectory() {
  // Never a shared temporary folder: other users could plant or read files there.
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (dir.isEmpty()) return {};
  QDir().mkpath(dir);
  return dir;
}

QString TrackerCacheFile::pathIn(const QString& directory, const QString& fileName) {
  if (directory.isEmpty()) return {};
  return QDir(directory).filePath(fileName);
}

std::optional<QByteArray> TrackerCacheFile::read(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  const QFileInfo info(path);
  if (!info.isFile() || info.size() > MAX_FILE_BYTES) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // The size may have changed since the check; never read more than the limit.
  QByteArray bytes = file.read(MAX_FILE_BYTES + 1);
  if (bytes.size() > MAX_FILE_BYTES || file.error() != QFile::NoError) return std::nullopt;
  return bytes;
}

bool TrackerCacheFile::writeAtomically(const QString& path, const QByteArray& bytes) {
  if (path.isEmpty() || bytes.size() > MAX_FILE_BYTES) return false;
  return saveFile(path, bytes).ok();
}

}  // namespace velkor::app
