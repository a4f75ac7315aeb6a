#pragma once
// The index of the assistant's saved conversations, "index.json": a JSON array of objects
// {id, title, updatedAt (seconds since 1970), messageCount}, newest first. Reading keeps
// every entry that reads in full with an id of the app's form (so index text never names a
// path) and drops the rest and repeats of an id; the result says whether anything was
// dropped or the file did not read at all. Pure; safe on any thread.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace velkor::app {

struct AiSessionMeta {
  QString id;
  QString title;
  QDateTime updatedAt;
  int messageCount = 0;
  bool operator==(const AiSessionMeta&) const = default;
};

// The app's session id form: a UUID in upper-case hexadecimal with hyphens.
bool isAiSessionId(const QString& id);

struct AiHistoryIndexRead {
  QList<AiSessionMeta> sessions;  // in file order
  bool unreadable = false;        // not JSON, or not an array
  bool damaged = false;           // some entry was dropped
};

AiHistoryIndexRead parseAiHistoryIndex(const QByteArray& bytes);
QByteArray aiHistoryIndexJson(const QList<AiSessionMeta>& sessions);

}  // namespace velkor::app
