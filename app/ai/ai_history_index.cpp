/*
 * Reads and writes the JSON index of saved conversations. `parseAiHistoryIndex` parses the whole
 * document and passes each array element through `metaFrom`, which checks the keys, their types,
 * ranges and the id form. An element that fails, or repeats an id already kept, is dropped and
 * sets `damaged`. A document that is not a JSON array sets `unreadable`. `aiHistoryIndexJson`
 * writes the reverse form, with `updatedAt` turned from milliseconds into fractional seconds.
 */
#include "app/ai/ai_history_index.h"

#include <cmath>
#include <optional>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace velkor::app {

namespace {

// Seconds beyond this have no millisecond form a date keeps exactly (2^53 ms).
constexpr double MAX_SECONDS = 9.0e12;

// One index element, or nothing when a key is missing or of another type.
std::optional<AiSessionMeta> metaFrom(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject o = value.toObject();
  const QJsonValue id = o.value("id"), title = o.value("title"), at = o.value("updatedAt"),
                   count = o.value("messageCount");
  if (!id.isString() || !title.isString() || !at.isDouble() || !count.isDouble()) return std::nullopt;
  const double c = count.toDouble();
  const double seconds = at.toDouble();
  // A count of 3 passes, while 3.5 fails the whole-number test and -1 fails the lower bound. The
  // negated `<` also rejects a NaN `updatedAt`, because every comparison with NaN is false.
  if (std::trunc(c) != c || c < 0 || c > 1e9 || !(std::abs(seconds) < MAX_SECONDS)) return std::nullopt;
  if (!isAiSessionId(id.toString())) return std::nullopt;
  return AiSessionMeta{id.toString(), title.toString(),
                       QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC), int(c)};
}

}  // namespace

bool isAiSessionId(const QString& id) {
  if (id.size() != 36) return false;
  for (qsizetype i = 0; i < id.size(); ++i) {
    const QChar c = id[i];
    // Hyphens are required at offsets 8, 13, 18 and 23, giving the 8-4-4-4-12 layout. Every other
    // position must be 0-9 or A-F, so a lower-case id is rejected.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != QChar('-')) return false;
    } else if (!((c >= QChar('0') && c <= QChar('9')) || (c >= QChar('A') && c <= QChar('F')))) {
      return false;
    }
  }
  return true;
}

AiHistoryIndexRead parseAiHistoryIndex(const QByteArray& bytes) {
  AiHistoryIndexRead read;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray()) {
    read.unreadable = true;
    return read;
  }
  QSet<QString> seen;
  for (const QJsonValue& v : doc.array()) {
    const auto meta = metaFrom(v);
    // With duplicate ids, the first occurrence in file order is kept and each later one is dropped
    // as damage.
    if (!meta || seen.contains(meta->id)) {
      read.damaged = true;
      continue;
    }
    seen.insert(meta->id);
    read.sessions.append(*meta);
  }
  return read;
}

QByteArray aiHistoryIndexJson(const QList<AiSessionMeta>& sessions) {
  QJsonArray array;
  for (const AiSessionMeta& m : sessions) {
    // A time of 1 500 ms is written as 1.5. `metaFrom` multiplies by 1000 and rounds with
    // `llround`, so whole milliseconds come back as written.
    array.append(QJsonObject{{"id", m.id},
                             {"title", m.title},
                             {"updatedAt", double(m.updatedAt.toMSecsSinceEpoch()) / 1000.0},
                             {"messageCount", m.messageCount}});
  }
  return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

}  // namespace velkor::app
