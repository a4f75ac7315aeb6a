/*
 * Keeps the contact log both in memory and in its file. The constructor loads the file once. Every
 * later change (upsert, remove, removeRows and the QML calls built on them) edits entries_,
 * re-sorts where order can change, tells attached views, then rewrites the whole file through
 * persist. load sets saveBlocked_ when the file is too large, or is unreadable and could not be
 * renamed, and persist then refuses every save with that text as saveError. Screens read rows
 * through the model roles and whole entries as maps from toMap, which come back through fromMap.
 */
#include "app/qso/qso_store.h"

#include <algorithm>
#include <set>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/platform/checked_save.h"
#include "app/qso/station_text.h"
#include "core/shared/qso_exporter.h"

namespace velkor::app {

namespace {

// Hertz to MHz with three decimals: 7 074 000 gives "7.074 MHz"; finer digits are rounded away.
QString freqText(qint64 hz) { return QString::number(static_cast<double>(hz) / 1e6, 'f', 3) + QStringLiteral(" MHz"); }

}  // namespace

// The file is read in the constructor, so loadNotice and any save block are already set before the
// store is first used.
QsoStore::QsoStore(const QString& filePath, QObject* parent) : QAbstractListModel(parent), filePath_(filePath) {
  load();
}

// Built once on the first call, after making sure the data folder exists, and never deleted.
QsoStore& QsoStore::shared() {
  static QsoStore* store = [] {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return new QsoStore(QDir(dir).filePath(QStringLiteral("QSO.json")));
  }();
  return *store;
}

// A missing file means an empty log and no notice. An oversized file and an unreadable one both
// leave entries_ empty; they differ in whether saves remain possible.
void QsoStore::load() {
  QFile file(filePath_);
  if (!file.exists()) return;
  // Checked before opening, so an oversized file is never read into memory.
  if (file.size() > MAX_FILE_BYTES) {
    // Reading it would hold the window for many seconds; saving over it would lose it.
    saveBlocked_ = QStringLiteral("保存失败：QSO.json 超过读取上限，未覆盖原文件");
    loadNotice_ =
        QStringLiteral("QSO.json 有 %1 MB，超过可读取的 %2 MB，未读取；文件保持原样，为免覆盖，修改不会写入文件。")
            .arg(file.size() / (1024 * 1024))
            .arg(MAX_FILE_BYTES / (1024 * 1024));
    return;
  }
  QString why;
  std::optional<QList<QsoEntry>> decoded;
  if (!file.open(QIODevice::ReadOnly)) {
    why = file.errorString();
  } else {
    // The read is also capped at MAX_FILE_BYTES in case the file grew after the size check.
    decoded = decodeQsoJson(file.read(MAX_FILE_BYTES), &why);
    file.close();
  }
  if (decoded) {
    entries_ = std::move(*decoded);
    // The file's own order is not relied on; sorting here restores newest first for a reordered or
    // hand-edited file.
    sortNewestFirst();
    return;
  }
  // Never let the next save overwrite what could not be read.
  const QFileInfo info(filePath_);
  // The aside name carries local time to the second, so each failed load keeps its own copy unless
  // two happen within the same second.
  const QString aside =
      info.dir().filePath(QStringLiteral("QSO.unreadable-%1.json")
                              .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
  // After a successful rename nothing sits at filePath_, so saveBlocked_ stays empty and the next
  // save creates a fresh file.
  if (QFile::rename(filePath_, aside)) {
    loadNotice_ = QStringLiteral("QSO.json 无法读取（%1），已改名为 %2 保留；日志从空开始。")
                      .arg(why, QFileInfo(aside).fileName());
  } else {
    saveBlocked_ = QStringLiteral("保存失败：QSO.json 无法读取也无法改名，未覆盖原文件");
    loadNotice_ = QStringLiteral("QSO.json 无法读取（%1），也无法改名保留；为免覆盖，修改不会写入文件。").arg(why);
  }
}

// Every change funnels here. A set saveBlocked_ turns each save into that error without touching
// the disk, and a successful save clears any earlier error.
bool QsoStore::persist() {
  if (!saveBlocked_.isEmpty()) {
    setSaveError(saveBlocked_);
    return false;
  }
  // The folder is made again in case it was removed while the app ran.
  QDir().mkpath(QFileInfo(filePath_).absolutePath());
  if (const SaveResult saved = saveFile(filePath_, encodeQsoJson(entries_)); !saved) {
    setSaveError(QStringLiteral("保存失败：%1（记录仍在内存中）").arg(saved.error));
    return false;
  }
  setSaveError(QString());
  return true;
}

// The sort is stable, so entries with equal times keep their relative order through every save and
// load.
void QsoStore::sortNewestFirst() {
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const QsoEntry& a, const QsoEntry& b) { return a.qsoTimeMs > b.qsoTimeMs; });
}

// The model is reset as a whole instead of signalling a row insert or change, because the sort may
// move the entry to any row. The first entry with the same id is replaced; otherwise the entry is
// appended, and only an append changes count.
bool QsoStore::upsert(const QsoEntry& entry) {
  const int before = count();
  beginResetModel();
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const QsoEntry& e) { return e.id == entry.id; });
  if (it != entries_.end())
    *it = entry;
  else
    entries_.append(entry);
  sortNewestFirst();
  endResetModel();
  if (count() != before) emit countChanged();
  return persist();
}

// Collects every row with this id, because decodeQsoJson does not refuse repeated ids, so one id
// can name several rows.
bool QsoStore::remove(const QUuid& id) {
  QList<int> rows;
  for (int i = 0; i < count(); ++i)
    if (entries_[i].id == id) rows.append(i);
  return removeRows(rows);
}

// Rows are sorted, made unique and removed from the highest down, so the lower indexes stay valid;
// out-of-range rows are skipped. E.g. {3, 1, 3} becomes {1, 3}, and row 3 goes before row 1.
// countChanged and a save follow even when no row was removed.
bool QsoStore::removeRows(QList<int> rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (*it < 0 || *it >= count()) continue;
    beginRemoveRows({}, *it, *it);
    entries_.removeAt(*it);
    endRemoveRows();
  }
  emit countChanged();
  return persist();
}

// The whole log is handed to the core exporter in its newest-first order. The log's own file and
// saveError are left alone.
QString QsoStore::exportTo(const QString& format, const QString& path) const {
  std::vector<shared::QsoRecord> records;
  records.reserve(static_cast<std::size_t>(entries_.size()));
  for (const QsoEntry& e : entries_) records.push_back(e.toShared());
  const std::string text = shared::QsoExporter::exportRecords(records, format.toStdString());
  if (const SaveResult saved = saveFile(path, QByteArray::fromStdString(text)); !saved)
    return QStringLiteral("导出失败：无法写入 %1（%2）").arg(QFileInfo(path).fileName(), saved.error);
  return {};
}

QString QsoStore::exportToUrl(const QString& format, const QUrl& file) const {
  // Only file: URLs are accepted, because the export writes through a local path.
  if (!file.isLocalFile()) return QStringLiteral("导出失败：只能保存到本机文件");
  return exportTo(format, file.toLocalFile());
}

QUrl QsoStore::suggestedExportUrl(const QString& format) const {
  const std::string name =
      shared::QsoExporter::suggestFilename(format.toStdString(), QDateTime::currentMSecsSinceEpoch());
  // Falls back to the home folder when the platform reports no documents folder.
  QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (dir.isEmpty()) dir = QDir::homePath();
  return QUrl::fromLocalFile(QDir(dir).filePath(QString::fromStdString(name)));
}

void QsoStore::clearLoadNotice() {
  if (loadNotice_.isEmpty()) return;
  loadNotice_.clear();
  emit loadNoticeChanged();
}

// Emits only on a real change, so repeated successful saves send no signal.
void QsoStore::setSaveError(const QString& e) {
  if (saveError_ == e) return;
  saveError_ = e;
  emit saveErrorChanged();
}

// Ids go out as upper-case text without braces and times as QDateTime, which are the forms fromMap
// reads back.
QVariantMap QsoStore::toMap(const QsoEntry& e) {
  return {
      {QStringLiteral("id"), e.id.toString(QUuid::WithoutBraces).toUpper()},
      {QStringLiteral("callsign"), StationText::callsign(e.callsign)},
      {QStringLiteral("grid"), StationText::locator(e.grid)},
      {QStringLiteral("reportSent"), e.reportSent},
      {QStringLiteral("reportReceived"), e.reportReceived},
      {QStringLiteral("bandName"), e.bandName},
      {QStringLiteral("freqHz"), e.freqHz},
      {QStringLiteral("mode"), e.mode},
      {QStringLiteral("qsoTime"), QDateTime::fromMSecsSinceEpoch(e.qsoTimeMs)},
      {QStringLiteral("isComplete"), e.isComplete},
      {QStringLiteral("operatorCallsign"), StationText::callsign(e.operatorCallsign)},
      {QStringLiteral("myGrid"), StationText::locator(e.myGrid)},
      {QStringLiteral("comment"), e.comment},
  };
}

// A missing or unparsable id keeps the fresh random id that QsoEntry makes, so saving such a map
// adds a new entry instead of replacing one. Missing keys give empty text, 0 or false.
QsoEntry QsoStore::fromMap(const QVariantMap& m) {
  QsoEntry e;
  const QUuid id = QUuid::fromString(m.value(QStringLiteral("id")).toString());
  if (!id.isNull()) e.id = id;
  e.callsign = m.value(QStringLiteral("callsign")).toString();
  e.grid = m.value(QStringLiteral("grid")).toString();
  e.reportSent = m.value(QStringLiteral("reportSent")).toString();
  e.reportReceived = m.value(QStringLiteral("reportReceived")).toString();
  e.bandName = m.value(QStringLiteral("bandName")).toString();
  e.freqHz = m.value(QStringLiteral("freqHz")).toLongLong();
  e.mode = m.value(QStringLiteral("mode")).toString();
  e.qsoTimeMs = m.value(QStringLiteral("qsoTime")).toDateTime().toMSecsSinceEpoch();
  e.isComplete = m.value(QStringLiteral("isComplete")).toBool();
  e.operatorCallsign = m.value(QStringLiteral("operatorCallsign")).toString();
  e.myGrid = m.value(QStringLiteral("myGrid")).toString();
  e.comment = m.value(QStringLiteral("comment")).toString();
  return e;
}

QVariantMap QsoStore::entryAt(int row) const {
  if (row < 0 || row >= count()) return {};
  return toMap(entries_[row]);
}

// The fresh id is not yet in the log, so saving this map appends it; nothing is stored until save
// is called.
QVariantMap QsoStore::newEntry() const {
  QsoEntry e;
  e.reportSent = e.reportReceived = QStringLiteral("-99");
  e.bandName = QStringLiteral("40m");
  e.freqHz = 7074000;
  e.mode = QStringLiteral("FT8");
  e.qsoTimeMs = QDateTime::currentMSecsSinceEpoch();
  e.isComplete = true;
  return toMap(e);
}

bool QsoStore::save(const QVariantMap& entry) { return upsert(fromMap(entry)); }

bool QsoStore::deleteId(const QString& id) { return remove(QUuid::fromString(id)); }

// A flat list: only the invisible root has children.
int QsoStore::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

// Rows past the end give an empty value; a valid index is never negative.
QVariant QsoStore::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const QsoEntry& e = entries_[index.row()];
  switch (role) {
    case IdRole: return e.id.toString(QUuid::WithoutBraces).toUpper();
    case CallsignRole: return StationText::callsign(e.callsign);
    case GridRole: return StationText::locator(e.grid);
    case BandNameRole: return e.bandName;
    case ModeRole: return e.mode;
    case IsCompleteRole: return e.isComplete;
    case TimeTextRole: return QDateTime::fromMSecsSinceEpoch(e.qsoTimeMs).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    case FreqTextRole: return freqText(e.freqHz);
    default: return {};
  }
}

QHash<int, QByteArray> QsoStore::roleNames() const {
  return {{IdRole, "entryId"}, {CallsignRole, "callsign"},     {GridRole, "grid"},         {BandNameRole, "bandName"},
          {ModeRole, "mode"},  {IsCompleteRole, "isComplete"}, {TimeTextRole, "timeText"}, {FreqTextRole, "freqText"}};
}

}  // namespace velkor::app
