#pragma once
// The assistant's saved conversations: one file per session ("<id>.json", the engine's
// conversation JSON) in the folder "AI" of the app's data directory, and "index.json"
// listing them newest first (id, title, updatedAt in seconds since 1970, messageCount).
//
// Nothing is lost to damage: an index that does not read is set aside and rebuilt from the
// conversation files; index entries that do not read (or whose id is not of the app's form,
// which keeps index text from naming paths) are dropped; conversation files the index does
// not list are listed again (a damaged one as "已损坏的对话", with a copy set aside); a
// conversation file that does not read is set aside when it is opened, and one with
// messages that do not read opens with the rest, a copy of it kept beside it before any
// save can drop them. A damaged content is kept once, however often it is met: a copy
// beside the file that holds the same bytes is not made again. Files are written atomically,
// and the index changes only after the conversation file was written. Markdown exports are
// written only when asked for, to the cache folder, and deleted with their conversation.
//
// GUI thread only. The folder may hold any number of files: looking for conversations the
// index does not list runs on a worker, and those join the list when it is done (`ready`).
// Saves and deletions meanwhile win over what the worker read. All other file work is
// synchronous.

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/ai/ai_history_index.h"
#include "core/ai/ai_message.h"

class QJSEngine;
class QQmlEngine;

namespace velkor::app {

class AiHistoryStore : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(AiHistory)
  QML_SINGLETON
  Q_PROPERTY(QVariantList sessions READ sessionsVariant NOTIFY sessionsChanged)
  Q_PROPERTY(int count READ count NOTIFY sessionsChanged)
  Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)

 public:
  // Over `dir` (created when missing), exports into `exportDir`.
  AiHistoryStore(QString dir, QString exportDir, QObject* parent = nullptr);
  // Stops the worker and waits for it.
  ~AiHistoryStore() override;
  // An index larger than this (some 30 000 conversations) is not read, which would hold the
  // window for seconds, nor written over; the list is made from the conversation files.
  static constexpr qint64 MAX_INDEX_BYTES = 4 * 1024 * 1024;
  // AppDataLocation/AI, exports in CacheLocation; created on first use.
  static AiHistoryStore& shared();
  // The QML singleton is the process-wide instance, owned by C++.
  static AiHistoryStore* create(QQmlEngine*, QJSEngine*);

  // The app's session id form: a UUID in upper-case hexadecimal with hyphens.
  static bool isSessionId(const QString& id);
  static QString newSessionId();

  const QList<AiSessionMeta>& sessions() const { return sessions_; }
  int count() const { return int(sessions_.size()); }
  // The list holds every conversation in the folder (the worker is done).
  bool isReady() const { return ready_; }
  QString directory() const { return dir_; }

  // Files the conversation and lists it first. False (and nothing changed in the index)
  // when the id is not of the app's form or the file could not be written; `problem` says why.
  bool save(const QString& id, const std::vector<velkor::ai::AiMessage>& messages, QString* problem = nullptr);
  // The stored conversation; empty when there is none or it does not read (the file is then
  // set aside and `problem` says where). A listed conversation whose file is missing or
  // empty, and one with unreadable messages, also say so in `problem`.
  std::vector<velkor::ai::AiMessage> messages(const QString& id, QString* problem = nullptr);
  Q_INVOKABLE void remove(const QString& id);
  Q_INVOKABLE void deleteAll();
  // Writes the Markdown export of a stored conversation; its path, or "" when nothing is
  // stored under the id or the file could not be written.
  Q_INVOKABLE QString exportMarkdown(const QString& id);
  // Writes the Markdown export of a stored conversation to a file the user chose; "" when
  // done, otherwise why not.
  Q_INVOKABLE QString saveMarkdownAs(const QString& id, const QUrl& target);
  Q_INVOKABLE bool contains(const QString& id) const;
  // Where the export of a session goes.
  QString exportPath(const QString& id) const;

  // Reads the index again and looks for unlisted conversations anew (tests; a new store does
  // it once). Not ready until that look is done.
  void reload();

  QVariantList sessionsVariant() const;
  // "12 条 · 2026年12月14日 19:20" in the Chinese locale, local time.
  static QString subtitle(const AiSessionMeta& meta);

 signals:
  void sessionsChanged();
  void readyChanged();

 private:
  QString sessionPath(const QString& id) const;
  QString indexPath() const;
  void startUnlistedScan();
  void addUnlisted(quint64 scan, const QList<AiSessionMeta>& found);
  void stopScan();
  bool saveIndex();
  void sortSessions();

  QString dir_;
  QString exportDir_;
  QList<AiSessionMeta> sessions_;
  bool indexBlocked_ = false;  // the index is over the cap: neither read nor written
  bool ready_ = false;
  // The worker's look for unlisted conversations; a later reload makes earlier ones stale.
  QFuture<void> scan_;
  std::shared_ptr<std::atomic<bool>> scanStop_;
  quint64 scanNumber_ = 0;
  bool indexRepairPending_ = false;  // the index is written once the look is done
  QSet<QString> removedDuringScan_;
  bool clearedDuringScan_ = false;
};

}  // namespace velkor::app
