#pragma once
// The file side of the tracker's disk caches: where they live, how much of a file we are
// willing to read, and the atomic replacement of a file.

#include <optional>

#include <QByteArray>
#include <QString>

namespace velkor::app {

struct TrackerCacheFile {
  // No cache of ours comes near this; anything larger is not ours and is not read.
  static constexpr qint64 MAX_FILE_BYTES = 32 * 1024 * 1024;

  // The per-user cache folder (created when missing); empty when the platform has none,
  // in which case no cache is read or written.
  static QString defaultDirectory();
  // `directory` + "/" + `fileName`, or empty when `directory` is empty.
  static QString pathIn(const QString& directory, const QString& fileName);
  // The whole file, or nothing when it is missing, not a regular file, unreadable or
  // larger than MAX_FILE_BYTES.
  static std::optional<QByteArray> read(const QString& path);
  // Replaces the file with `bytes` in one step (a reader sees the old or the new file,
  // never a part); false when it could not be written.
  static bool writeAtomically(const QString& path, const QByteArray& bytes);
};

}  // namespace velkor::app
