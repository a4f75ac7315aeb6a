#pragma once
// One received SSTV picture of the gallery, and the gallery index "index.json" that lists
// them newest first: a compact JSON array of objects with "id" (upper-case UUID text),
// "fileName" ("<id>.png", or empty for a picture that was not kept), "modeName",
// "receivedAt" (seconds since 2001-01-01 00:00:00 UTC), "width" and "height".

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

namespace velkor::app {

struct SstvImage {
  QUuid id;
  QString fileName;
  QString modeName;
  QDateTime receivedAt;
  int width = 0;
  int height = 0;
  bool operator==(const SstvImage&) const = default;
};

// Seconds from the Unix epoch to 2001-01-01 00:00:00 UTC, the index's time origin.
inline constexpr qint64 REFERENCE_DATE_UNIX_SECONDS = 978307200;

struct SstvIndexRead {
  QList<SstvImage> images;  // every entry that reads in full, in file order
  bool damaged = false;     // some entry, or the file as a whole, did not read
};

QByteArray sstvIndexJson(const QList<SstvImage>& images);
SstvIndexRead parseSstvIndex(const QByteArray& json);

// The canonical upper-case text of a UUID followed by ".png": the only file names the
// gallery ever reads or removes.
QString sstvFileNameFor(const QUuid& id);
bool isSstvFileName(const QString& name);

}  // namespace velkor::app
