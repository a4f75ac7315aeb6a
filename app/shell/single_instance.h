#pragma once
// One running app per data folder. Every store loads its file once and rewrites it whole
// from memory, so two processes on one folder would overwrite each other's changes.
//
// The first launch holds a lock file in the data folder and listens on a local socket named
// after the folder; a later launch asks it to show its window, waits for its answer and
// leaves. A lock left by a process that died is taken over. When the holder does not answer
// (hung, or on another machine sharing the folder) the later launch says why and leaves too.
// GUI thread only; `claim` blocks for at most a few seconds.

#include <memory>

#include <QObject>
#include <QString>

class QLocalServer;
class QLockFile;

namespace velkor::app {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Claim {
    First,        // this process owns the folder; `activationRequested` tells of later launches
    HandedOver,   // the running app showed its window; this one should leave
    Unreachable,  // another process owns the folder and did not answer; `why` says more
  };
  // How long a later launch waits for the running app to answer.
  static constexpr int ANSWER_TIMEOUT_MS = 10'000;

  explicit SingleInstance(const QString& dataDir, QObject* parent = nullptr);
  ~SingleInstance() override;

  Claim claim(QString* why);
  // The socket a running app listens on for `dataDir`.
  static QString serverName(const QString& dataDir);

 signals:
  // A later launch asked for the window; answered once the slots have run.
  void activationRequested();

 private:
  Claim listen();
  bool askToActivate(QString* why) const;
  void answer();

  QString dataDir_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
};

}  // namespace velkor::app
