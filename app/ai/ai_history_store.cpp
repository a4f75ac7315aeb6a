#include "app/ai/ai_history_store.h"

#include "app/platform/checked_save.h"
#include "app/platform/qml_shared.h"
#include "core/ai/ai_bridge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QStandardPaths>
#include <QtDebug>
#include <QTimeZone>
#include <QUuid>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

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

// One index element, or nothing when a key is missing or of another type.
std::optional<AiSessionMeta> metaFrom(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue id = o.value("id"), title = o.value("title"), at = o.value("updatedAt"),
                     count = o.value("messageCount");
    if (!id.isString() || !title.isString() || !at.isDouble() || !count.isDouble()) return std::nullopt;
    const double c = count.toDouble();
    const double seconds = at.toDouble();
    if (std::trunc(c) != c || c < 0 || c > 1e9 || !std::isfinite(seconds)) return std::nullopt;
    if (!AiHistoryStore::isSessionId(id.toString())) return std::nullopt;
    return AiSessionMeta{id.toString(), title.toString(),
                         QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC),
                         int(c)};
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

QString stampedAsideName(const QString& path) {
    return path + QStringLiteral(".damaged-") +
           QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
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

bool AiHistoryStore::isSessionId(const QString& id) {
    if (id.size() != 36) return false;
    for (qsizetype i = 0; i < id.size(); ++i) {
        const QChar c = id[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != QChar('-')) return false;
        } else if (!((c >= QChar('0') && c <= QChar('9')) || (c >= QChar('A') && c <= QChar('F')))) {
            return false;
        }
    }
    return true;
}

QString AiHistoryStore::newSessionId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString AiHistoryStore::sessionPath(const QString& id) const { return dir_ + QChar('/') + id + QStringLiteral(".json"); }
QString AiHistoryStore::indexPath() const { return dir_ + QStringLiteral("/index.json"); }
QString AiHistoryStore::exportPath(const QString& id) const {
    return exportDir_ + QStringLiteral("/Velkor-AI-") + id + QStringLiteral(".md");
}

// A damaged file keeps its bytes under a name that is no longer read.
void AiHistoryStore::setAside(const QString& path) { QFile::rename(path, stampedAsideName(path)); }

void AiHistoryStore::sortSessions() {
    std::stable_sort(sessions_.begin(), sessions_.end(),
                     [](const AiSessionMeta& a, const AiSessionMeta& b) { return a.updatedAt > b.updatedAt; });
}

void AiHistoryStore::reload() {
    sessions_.clear();
    bool repaired = false;
    if (const auto bytes = readWhole(indexPath())) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray()) {
            setAside(indexPath());
            repaired = true;
        } else {
            QSet<QString> seen;
            for (const QJsonValue& v : doc.array()) {
                const auto meta = metaFrom(v);
                if (!meta || seen.contains(meta->id)) {
                    repaired = true;
                    continue;
                }
                seen.insert(meta->id);
                sessions_.append(*meta);
            }
            if (repaired) {
                // The original stays beside the repaired index.
                writeAtomically(stampedAsideName(indexPath()), *bytes, nullptr);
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
        const ReadConversation read = bytes ? readConversation(*bytes) : ReadConversation{};
        if (read.messages.empty() && !read.whole) continue;
        if (read.whole || read.unreadable > 0) {
            // Listed so that the user sees it; a copy keeps its bytes whatever happens next.
            writeAtomically(stampedAsideName(info.filePath()), *bytes, nullptr);
        }
        const QString title = read.whole ? QStringLiteral("已损坏的对话")
                                         : QString::fromStdString(AiBridge::conversationTitle(read.messages));
        sessions_.append({id, title, info.lastModified().toUTC(), int(read.messages.size())});
    }
}

bool AiHistoryStore::saveIndex() {
    QJsonArray array;
    for (const AiSessionMeta& m : sessions_) {
        array.append(QJsonObject{{"id", m.id},
                                 {"title", m.title},
                                 {"updatedAt", double(m.updatedAt.toMSecsSinceEpoch()) / 1000.0},
                                 {"messageCount", m.messageCount}});
    }
    QString problem;
    if (writeAtomically(indexPath(), QJsonDocument(array).toJson(QJsonDocument::Compact), &problem)) return true;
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
    const auto meta = std::find_if(sessions_.cbegin(), sessions_.cend(), [&](const AiSessionMeta& m) { return m.id == id; });
    // The index promised messages: a missing, unreadable or empty file is damage too.
    const bool promised = meta != sessions_.cend() && meta->messageCount > 0;
    if (!bytes) {
        if (promised && problem) *problem = QStringLiteral("这段对话的文件不见了或无法读取，无法打开");
        return {};
    }
    ReadConversation read = readConversation(*bytes);
    if (read.whole || (read.messages.empty() && promised)) {
        setAside(path);
        if (problem) *problem = QStringLiteral("这段对话的文件已损坏，已移到一旁保留，没有删除");
    } else if (read.unreadable > 0) {
        // The next save writes only what was read: the original is kept beside it first.
        QString failure;
        const bool copied = writeAtomically(stampedAsideName(path), *bytes, &failure);
        if (problem) {
            *problem = copied ? QStringLiteral("这段对话有 %1 条消息无法读取，原文件已另存一份在旁边，没有删除")
                                    .arg(read.unreadable)
                              : QStringLiteral("这段对话有 %1 条消息无法读取，另存原文件失败（%2）；继续对话会丢失它们")
                                    .arg(read.unreadable)
                                    .arg(failure);
        }
    }
    return std::move(read.messages);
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
