// One running app per data folder, with the app itself: a second launch hands over to the
// first and leaves, says why and leaves when the first does not answer, and takes over the
// folder of a first one that died.
#include "app/shell/single_instance.h"

#include <csignal>
#include <memory>

#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "test_support.h"

using velkor::app::SingleInstance;

namespace {

// Long enough for a start on a busy machine; the checks end as soon as what they wait for happens.
constexpr int START_TIMEOUT_MS = 120'000;

}  // namespace

class SingleInstanceTest : public QObject {
  Q_OBJECT

  QTemporaryDir home_;
  QProcessEnvironment env_ = QProcessEnvironment::systemEnvironment();

  QString dataDir() const { return home_.filePath("data/Velkor/velkor"); }

  std::unique_ptr<QProcess> launch() {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env_);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(QStringLiteral(VELKOR_APP_BINARY), {});
    return p;
  }

  // True once the app that holds the folder answers a request for its window.
  bool answers() const {
    QLocalSocket s;
    s.connectToServer(SingleInstance::serverName(dataDir()));
    if (!s.waitForConnected(1000)) return false;
    s.write("activate\n");
    while (!s.canReadLine()) {
      if (!s.waitForReadyRead(1000)) return false;
    }
    return s.readLine() == "ok\n";
  }

  static void stop(QProcess& p) {
    ::kill(static_cast<pid_t>(p.processId()), SIGCONT);
    p.kill();
    p.waitForFinished(START_TIMEOUT_MS);
  }

 private slots:
  void initTestCase() {
    QVERIFY(home_.isValid());
    for (const char* name : {"data", "config", "cache", "runtime"}) QVERIFY(QDir(home_.path()).mkpath(name));
    QFile::setPermissions(home_.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env_.insert("XDG_DATA_HOME", home_.filePath("data"));
    env_.insert("XDG_CONFIG_HOME", home_.filePath("config"));
    env_.insert("XDG_CACHE_HOME", home_.filePath("cache"));
    env_.insert("XDG_RUNTIME_DIR", home_.filePath("runtime"));
    env_.insert("QT_QPA_PLATFORM", "offscreen");
    env_.insert("DBUS_SESSION_BUS_ADDRESS", "");
    // The socket's name depends on the runtime folder; this process looks for it there too.
    qputenv("XDG_RUNTIME_DIR", home_.filePath("runtime").toLocal8Bit());
  }

  void secondLaunchHandsOverAndLeaves() {
    auto first = launch();
    QVERIFY(first->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(answers() || first->state() == QProcess::NotRunning, START_TIMEOUT_MS);
    QCOMPARE(first->state(), QProcess::Running);

    auto second = launch();
    QVERIFY(second->waitForFinished(START_TIMEOUT_MS));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);  // only after the first answered that its window is up
    QCOMPARE(first->state(), QProcess::Running);

    // The first hangs: the next launch gives up, says why and leaves the folder alone.
    ::kill(static_cast<pid_t>(first->processId()), SIGSTOP);
    auto third = launch();
    QVERIFY(third->waitForFinished(START_TIMEOUT_MS));
    QCOMPARE(third->exitCode(), 1);
    const QString said = QString::fromUtf8(third->readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("Velkor 未启动：Velkor 已在运行")) && said.contains("没有回应"),
             qPrintable(said));
    QVERIFY2(said.contains(QString::number(first->processId())), qPrintable(said));

    // The first dies without cleaning up: the next launch takes the folder over.
    stop(*first);
    auto fourth = launch();
    QVERIFY(fourth->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(answers() || fourth->state() == QProcess::NotRunning, START_TIMEOUT_MS);
    QCOMPARE(fourth->state(), QProcess::Running);
    stop(*fourth);
  }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
