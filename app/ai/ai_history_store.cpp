#include "app/ai/ai_history_store.h"

#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSet>
#include <QStandardPaths>
#include <QTimeZone>
#include <QUuid>
#include <QVariantMap>
#include <QtConcurrent>
#include <QtDebug>

#include "app/platform/checked_save.h"
#include "app/platform/qml_shared.h"
#include "core/ai/ai_bridge.h"

namespace velkor::app {

using velkor::ai::AiBridge;
using velkor::ai::AiMessage;

namespace {

bool writeAtomically(const QString& path, const QByteArray& data, QString* problem) {
  const SaveResult saved = saveFile(path, data);
  if (!saved && problem) *problem = saved.error;
  return saved.ok();
}

std::optional<QByteArray> readWhole(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

// A conversation file as read: its messages, and how many elements of its array did not
// read as one (the whole file when it is not an array).
struct ReadConversation {
  std::vector<AiMessage> messages;
  qsizetype unreadable = 0;
  bool whole = false;  // nothing in it reads, though it is not an empty list
};

ReadConversation readConversation(const QByteArray& bytes) {
  ReadConversation read;
  read.messages = AiBridge::messagesFromJson(bytes.toStdString());
  const QJsonDocument doc = QJsonDocument::fromJson(bytes);
  if (doc.isArray()) read.unreadable = std::max<qsizetype>(0, doc.array().size() - qsizetype(read.messages.size()));
  read.whole = read.messages.empty() && (read.unreadable > 0 || (!doc.isArray() && !bytes.trimmed().isEmpty()));
  return read;
}

const QString DAMAGED_SUFFIX = QStringLiteral(".damaged-");

QString stampedAsideName(const QString& path) {
  return path + DAMAGED_SUFFIX + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
}

// Whether a copy beside `path` already holds exactly `bytes`.
bool copyKeptBeside(const QString& path, const QByteArray& bytes) {
  const QFileInfo info(path);
  const QFileInfoList copies =
      QDir(info.path()).entryInfoList({info.fileName() + DAMAGED_SUFFIX + QChar('*')}, QDir::Files);
  return std::any_of(copies.begin(), copies.end(), [&](const QFileInfo& copy) {
    return copy.size() == bytes.size() && readWhole(copy.filePath()) == bytes;
  });
}

// Keeps the bytes of a damaged file in a copy beside it, once per content: opening the same
// damaged file again makes no further copy.
SaveResult keepDamagedCopy(const QString& path, const QByteArray& bytes) {
  if (copyKeptBeside(path, bytes)) return {};
  return saveFile(stampedAsideName(path), bytes);
}

// A damaged file keeps its bytes under a name that is no longer read; when a copy of the same
// bytes is already there, that copy is the one kept.
void setAside(const QString& path, const QByteArray& bytes) {
  if (copyKeptBeside(path, bytes)) {
    QFile::remove(path);
  } else {
    QFile::rename(path, stampedAsideName(path));
  }
}

// The conversation files in `dir` that `listed` lacks, as list entries; a damaged one is
// listed as such, with a copy kept. Stops early, with what it has, once `stop` is set. Runs
// on a worker: only files, no store.
QList<AiSessionMeta> readUnlisted(const QString& dir, const QSet<QString>& listed, const std::atomic<bool>& stop) {
  QList<AiSessionMeta> found;
  QDirIterator files(dir, {QStringLiteral("*.json")}, QDir::Files);
  while (files.hasNext() && !stop.load()) {
    const QFileInfo info(files.next());
    const QString id = info.completeBaseName();
    if (!isAiSessionId(id) || listed.contains(id)) continue;
    const auto bytes = readWhole(info.filePath());
    const ReadConversation read = bytes ? readConversation(*bytes) : ReadConversation{};
    if (read.messages.empty() && !read.whole) continue;
    // Listed so that the user sees it; a copy keeps its bytes whatever happens next.
    if (read.whole || read.unreadable > 0) keepDamagedCopy(info.filePath(), *bytes);
    const QString title = read.whole ? QStringLiteral("已损坏的对话")
                                     : QString::fromStdString(AiBridge::conversationTitle(read.messages));
    found.append({id, title, info.lastModified().toUTC(), int(read.messages.size())});
  }
  return found;
}

}  // namespace

AiHistoryStore::AiHistoryStore(QString dir, QString exportDir, QObject* parent)
    : QObject(parent), dir_(std::move(dir)), exportDir_(std::move(exportDir)) {
  QDir().mkpath(dir_);
  reload();
}

AiHistoryStore::~AiHistoryStore() { stopScan(); }

AiHistoryStore& AiHistoryStore::shared() {
  static AiHistoryStore* instance = new AiHistoryStore(
      QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/AI"),
      QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/AI-export"));
  return *instance;
}

AiHistoryStore* AiHistoryStore::create(QQmlEngine*, QJSEngine*) { return qmlSharedInstance(shared()); }

bool AiHistoryStore::isSessionId(const QString& id) { return isAiSessionId(id); }

QString AiHistoryStore::newSessionId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

QString AiHistoryStore::sessionPath(const QString& id) const {
  return dir_ + QChar('/') + id + QStringLiteral(".json");
}
QString AiHistoryStore::indexPath() const { return dir_ + QStringLiteral("/index.json"); }
QString AiHistoryStore::exportPath(const QString& id) const {
  return exportDir_ + QStringLiteral("/Velkor-AI-") + id + QStringLiteral(".md");
}

void AiHistoryStore::sortSessions() {
  std::stable_sort(sessions_.begin(), sessions_.end(),
                   [](const AiSessionMeta& a, const AiSessionMeta& b) { return a.updatedAt > b.updatedAt; });
}

void AiHistoryStore::reload() {
  stopScan();
  sessions_.clear();
  bool repaired = false;
  indexBlocked_ = QFileInfo(indexPath()).size() > MAX_INDEX_BYTES;
  if (indexBlocked_) {
    // Reading it would hold the window; it stays as it is, and the list comes from the files.
    qWarning().noquote() << "AI history:" << indexPath() << "is over" << MAX_INDEX_BYTES
                         << "bytes; not read, and not written in this run";
  } else if (const auto bytes = readWhole(indexPath())) {
    const AiHistoryIndexRead read = parseAiHistoryIndex(*bytes);
    sessions_ = read.sessions;
    if (read.unreadable) {
      setAside(indexPath(), *bytes);
      repaired = true;
    } else {
      repaired = read.damaged;
      // The original stays beside the repaired index.
      if (repaired) keepDamagedCopy(indexPath(), *bytes);
    }
  }
  sortSessions();
  indexRepairPending_ = repaired;
  if (ready_) {
    ready_ = false;
    emit readyChanged();
  }
  emit sessionsChanged();
  startUnlistedScan();
}

void AiHistoryStore::startUnlistedScan() {
  QSet<QString> listed;
  for (const AiSessionMeta& m : sessions_) listed.insert(m.id);
  removedDuringScan_.clear();
  clearedDuringScan_ = false;
  const quint64 scan = ++scanNumber_;
  scanStop_ = std::make_shared<std::atomic<bool>>(false);
  scan_ = QtConcurrent::run([this, scan, dir = dir_, listed = std::move(listed), stop = scanStop_] {
    QList<AiSessionMeta> found = readUnlisted(dir, listed, *stop);
    // The destructor waits for this function, so the store is still there to post to;
    // the call is dropped if the store is gone by the time it would run.
    QMetaObject::invokeMethod(
        this, [this, scan, found = std::move(found)] { addUnlisted(scan, found); }, Qt::QueuedConnection);
  });
}

void AiHistoryStore::stopScan() {
  if (scanStop_) scanStop_->store(true);
  scan_.waitForFinished();
}

void AiHistoryStore::addUnlisted(quint64 scan, const QList<AiSessionMeta>& found) {
  if (scan != scanNumber_) return;
  QSet<QString> listed;
  for (const AiSessionMeta& m : sessions_) listed.insert(m.id);
  bool added = false;
  for (const AiSessionMeta& meta : found) {
    // What was saved or deleted while the worker read is newer than what it read.
    if (listed.contains(meta.id) || removedDuringScan_.contains(meta.id)) continue;
    if (clearedDuringScan_) {
      QFile::remove(sessionPath(meta.id));
      QFile::remove(exportPath(meta.id));
      continue;
    }
    sessions_.append(meta);
    added = true;
  }
  sortSessions();
  if (indexRepairPending_ || added) saveIndex();
  indexRepairPending_ = false;
  removedDuringScan_.clear();
  clearedDuringScan_ = false;
  ready_ = true;
  if (added) emit sessionsChanged();
  emit readyChanged();
}

bool AiHistoryStore::saveIndex() {
  if (indexBlocked_) return false;
  QString problem;
  if (writeAtomically(indexPath(), aiHistoryIndexJson(sessions_), &problem)) return true;
  // The conversation files are the record; an index left behind is rebuilt from them.
  qWarning().noquote() << "AI history: cannot write" << indexPath() << problem;
  return false;
}

bool AiHistoryStore::save(const QString& id, const std::vector<AiMessage>& messages, QString* problem) {
  if (messages.empty()) return true;
  if (!isSessionId(id)) {
    if (problem) *problem = QStringLiteral("对话编号无效");
    return false;
  }
  const QByteArray text = QByteArray::fromStdString(AiBridge::messagesToJson(messages));
  if (!writeAtomically(sessionPath(id), text, problem)) return false;
  const QString title = QString::fromStdString(AiBridge::conversationTitle(messages));
  const QDateTime now = QDateTime::currentDateTimeUtc();
  auto it = std::find_if(sessions_.begin(), sessions_.end(), [&](const AiSessionMeta& m) { return m.id == id; });
  if (it != sessions_.end()) {
    it->title = title;
    it->updatedAt = now;
    it->messageCount = int(messages.size());
  } else {
    sessions_.prepend({id, title, now, int(messages.size())});
  }
  sortSessions();
  saveIndex();
  emit sessionsChanged();
  return true;
}

std::vector<AiMessage> AiHistoryStore::messages(const QString& id, QString* problem) {
  if (!isSessionId(id)) return {};
  const QString path = sessionPath(id);
  const auto bytes = readWhole(path);
  const auto meta =
      std::find_if(sessions_.cbegin(), sessions_.cend(), [&](const AiSessionMeta& m) { return m.id == id; });
  // The index promised messages: a missing, unreadable or empty file is damage too.
  const bool promised = meta != sessions_.cend() && meta->messageCount > 0;
  if (!bytes) {
    if (promised && problem) *problem = QStringLiteral("这段对话的文件不见了或无法读取，无法打开");
    return {};
  }
  ReadConversation read = readConversation(*bytes);
  if (read.whole || (read.messages.empty() && promised)) {
    setAside(path, *bytes);
    if (problem) *problem = QStringLiteral("这段对话的文件已损坏，已移到一旁保留，没有删除");
  } else if (read.unreadable > 0) {
    // The next save writes only what was read: the original is kept beside it first.
    const SaveResult kept = keepDamagedCopy(path, *bytes);
    if (problem) {
      *problem =
          kept ? QStringLiteral("这段对话有 %1 条消息无法读取，原文件已另存一份在旁边，没有删除").arg(read.unreadable)
               : QStringLiteral("这段对话有 %1 条消息无法读取，另存原文件失败（%2）；继续对话会丢失它们")
                     .arg(read.unreadable)
                     .arg(kept.error);
    }
  }
  return std::move(read.messages);
}

void AiHistoryStore::remove(const QString& id) {
  if (!ready_) removedDuringScan_.insert(id);
  if (isSessionId(id)) {
    QFile::remove(sessionPath(id));
    QFile::remove(exportPath(id));
  }
  sessions_.removeIf([&](const AiSessionMeta& m) { return m.id == id; });
  saveIndex();
  emit sessionsChanged();
}

void AiHistoryStore::deleteAll() {
  // Conversations the worker has still to list go too, when it is done.
  if (!ready_) clearedDuringScan_ = true;
  for (const AiSessionMeta& m : sessions_) {
    QFile::remove(sessionPath(m.id));
    QFile::remove(exportPath(m.id));
  }
  sessions_.clear();
  saveIndex();
  emit sessionsChanged();
}

QString AiHistoryStore::exportMarkdown(const QString& id) {
  const std::vector<AiMessage> list = messages(id);
  if (list.empty()) return {};
  const std::string title = AiBridge::conversationTitle(list);
  const QByteArray text = QByteArray::fromStdString(AiBridge::messagesToMarkdown(list, title));
  QDir().mkpath(exportDir_);
  return writeAtomically(exportPath(id), text, nullptr) ? exportPath(id) : QString();
}

QString AiHistoryStore::saveMarkdownAs(const QString& id, const QUrl& target) {
  const std::vector<AiMessage> list = messages(id);
  if (list.empty()) return QStringLiteral("这段对话还没有保存");
  if (!target.isLocalFile()) return QStringLiteral("只能导出到本机文件");
  const std::string title = AiBridge::conversationTitle(list);
  QString problem;
  if (!writeAtomically(target.toLocalFile(), QByteArray::fromStdString(AiBridge::messagesToMarkdown(list, title)),
                       &problem)) {
    return QStringLiteral("导出失败：") + problem;
  }
  return {};
}

bool AiHistoryStore::contains(const QString& id) const {
  return std::any_of(sessions_.begin(), sessions_.end(), [&](const AiSessionMeta& m) { return m.id == id; });
}

QString AiHistoryStore::subtitle(const AiSessionMeta& meta) {
  static const QLocale chinese(QLocale::Chinese, QLocale::China);
  return QString::number(meta.messageCount) + QStringLiteral(" 条 · ") +
         chinese.toString(meta.updatedAt.toLocalTime(), QStringLiteral("yyyy年M月d日 HH:mm"));
}

QVariantList AiHistoryStore::sessionsVariant() const {
  QVariantList list;
  list.reserve(sessions_.size());
  for (const AiSessionMeta& m : sessions_) {
    list.append(
        QVariantMap{{"id", m.id}, {"title", m.title}, {"subtitle", subtitle(m)}, {"messageCount", m.messageCount}});
  }
  return list;
}

}  // namespace velkor::app
