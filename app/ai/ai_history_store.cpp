#include "app/ai/ai_history_store.h"

#include "app/platform/checked_save.h"
#include "app/platform/qml_shared.h"
#include "core/ai/ai_bridge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QStandardPaths>
#include <QtDebug>
#include <QTimeZone>
#include <QUuid>
#include <QVariantMap>
#include <algorithm>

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

}  // namespace

AiHistoryStore::AiHistoryStore(QString dir, QString exportDir, QObject* parent)
    : QObject(parent), dir_(std::move(dir)), exportDir_(std::move(exportDir)) {
    QDir().mkpath(dir_);
    reload();
}

AiHistoryStore& AiHistoryStore::shared() {
    static AiHistoryStore* instance = new AiHistoryStore(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/AI"),
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/AI-export"));
    return *instance;
}

AiHistoryStore* AiHistoryStore::create(QQmlEngine*, QJSEngine*) { return qmlSharedInstance(shared()); }

bool AiHistoryStore::isSessionId(const QString& id) { return isAiSessionId(id); }

QString AiHistoryStore::newSessionId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString AiHistoryStore::sessionPath(const QString& id) const { return dir_ + QChar('/') + id + QStringLiteral(".json"); }
QString AiHistoryStore::indexPath() const { return dir_ + QStringLiteral("/index.json"); }
QString AiHistoryStore::exportPath(const QString& id) const {
    return exportDir_ + QStringLiteral("/Velkor-AI-") + id + QStringLiteral(".md");
}

// A damaged file keeps its bytes under a name that is no longer read.
void AiHistoryStore::setAside(const QString& path) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    QFile::rename(path, path + QStringLiteral(".damaged-") + stamp);
}

void AiHistoryStore::sortSessions() {
    std::stable_sort(sessions_.begin(), sessions_.end(),
                     [](const AiSessionMeta& a, const AiSessionMeta& b) { return a.updatedAt > b.updatedAt; });
}

void AiHistoryStore::reload() {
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
            setAside(indexPath());
            repaired = true;
        } else {
            repaired = read.damaged;
            if (repaired) {
                // The original stays beside the repaired index.
                QFile::copy(indexPath(), indexPath() + QStringLiteral(".damaged-") +
                                             QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz")));
            }
        }
    }
    const qsizetype listed = sessions_.size();
    relistOrphans();
    sortSessions();
    if (repaired || sessions_.size() != listed) saveIndex();
    emit sessionsChanged();
}

void AiHistoryStore::relistOrphans() {
    QSet<QString> listed;
    for (const AiSessionMeta& m : sessions_) listed.insert(m.id);
    const QFileInfoList files = QDir(dir_).entryInfoList({QStringLiteral("*.json")}, QDir::Files);
    for (const QFileInfo& info : files) {
        const QString id = info.completeBaseName();
        if (!isSessionId(id) || listed.contains(id)) continue;
        const auto bytes = readWhole(info.filePath());
        const std::vector<AiMessage> messages =
            bytes ? AiBridge::messagesFromJson(bytes->toStdString()) : std::vector<AiMessage>{};
        if (messages.empty()) continue;  // set aside only when the user opens it
        sessions_.append({id, QString::fromStdString(AiBridge::conversationTitle(messages)),
                          info.lastModified().toUTC(), int(messages.size())});
    }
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
    if (!bytes) return {};
    std::vector<AiMessage> list = AiBridge::messagesFromJson(bytes->toStdString());
    if (list.empty() && !bytes->trimmed().isEmpty() && bytes->trimmed() != "[]") {
        setAside(path);
        if (problem) *problem = QStringLiteral("这段对话的文件已损坏，已移到一旁保留，没有删除");
    }
    return list;
}

void AiHistoryStore::remove(const QString& id) {
    if (isSessionId(id)) {
        QFile::remove(sessionPath(id));
        QFile::remove(exportPath(id));
    }
    sessions_.removeIf([&](const AiSessionMeta& m) { return m.id == id; });
    saveIndex();
    emit sessionsChanged();
}

void AiHistoryStore::deleteAll() {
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
        list.append(QVariantMap{{"id", m.id}, {"title", m.title}, {"subtitle", subtitle(m)},
                                {"messageCount", m.messageCount}});
    }
    return list;
}

}  // namespace velkor::app
