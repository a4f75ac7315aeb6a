#pragma once
// The one way the app replaces a file it writes whole (stores, caches, pictures, exports).
// The bytes go to a temporary file beside the target; every write is checked, the buffer is
// flushed and the file's error state checked again, and only then is the temporary file
// renamed over the target. On any failure the temporary file is dropped and the target keeps
// its old bytes. (QSaveFile::commit() alone reports success after a buffered write failed
// for lack of space, which would swap an empty or cut file in for the old one.)
// Blocks on the disk; callable from any thread.

#include <functional>

#include <QByteArray>
#include <QString>

class QIODevice;

namespace velkor::app {

// What a save came to: an empty `error` when the target now holds the new bytes.
struct SaveResult {
  QString error;
  bool ok() const { return error.isEmpty(); }
  explicit operator bool() const { return ok(); }
};

// Writes the file's content into the device; false when it could not produce all of it.
using SaveWriter = std::function<bool(QIODevice& out)>;

// Replaces `path` with `bytes`.
SaveResult saveFile(const QString& path, const QByteArray& bytes);
// Replaces `path` with what `write` puts out (a picture encoder, a header and samples...).
SaveResult saveFile(const QString& path, const SaveWriter& write);

}  // namespace velkor::app
