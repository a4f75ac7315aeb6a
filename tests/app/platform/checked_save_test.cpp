// Saving on a full disk: the checked save helper and every store that writes through it keep
// the old file whole and say the save failed. The disk is "full" through RLIMIT_FSIZE (writes
// past the limit fail with EFBIG as with ENOSPC), which needs no root and no small file system.
#include "app/platform/checked_save.h"

#include <csignal>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include "app/ai/ai_history_store.h"
#include "app/aprs/aprs_store.h"
#include "app/platform/secret_store.h"
#include "app/qso/qso_store.h"
#include "app/satellite/tle_disk_cache.h"
#include "app/satellite/transmitter_disk_cache.h"
#include "app/sstv/sstv_store.h"
#include "aprs/aprs_is_server.h"
#include "sstv/sstv_fixtures.h"
#include "test_support.h"

using namespace velkor::app;
using namespace velkor::test;

namespace {

// While alive, no file of this process grows past `bytes`. SIGXFSZ is ignored so that the
// write fails instead of the process being killed.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    active_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool active() const { return active_; }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = SIG_DFL;
  bool active_ = false;
};

// Every save below is cut short after its first byte.
constexpr rlim_t FULL_AFTER_BYTES = 1;

// Only the named files, no temporary leftovers.
QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

QsoEntry contact(const QString& call) {
  QsoEntry e;
  e.callsign = call;
  e.qsoTimeMs = 1765740000000;
  return e;
}

}  // namespace

class CheckedSaveTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { enterTestMode(); }

  void replacesTheFileWhenEveryWriteLands() {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.json");
    QVERIFY(saveFile(path, "first").ok());
    QVERIFY(saveFile(path, [](QIODevice& out) { return out.write("sec") == 3 && out.write("ond") == 3; }).ok());
    QCOMPARE(readAll(path), QByteArray("second"));
    QCOMPARE(filesIn(dir.path()), QStringList{"a.json"});
  }

  // Small writes sit in the buffer until the flush, where Qt's own commit misses their failure.
  void keepsTheOldFileWhenTheDiskIsFull_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("fits the write buffer") << 200;
    QTest::newRow("past the write buffer") << 200'000;
  }
  void keepsTheOldFileWhenTheDiskIsFull() {
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.json");
    QVERIFY(saveFile(path, "old bytes").ok());
    SaveResult bytes, streamed;
    {
      FileSizeLimit full(FULL_AFTER_BYTES);
      QVERIFY(full.active());
      bytes = saveFile(path, QByteArray(size, 'x'));
      streamed = saveFile(path, [size](QIODevice& out) {
        out.write(QByteArray(size, 'y'));  // an encoder that ignores write results
        return true;
      });
    }
    QVERIFY(!bytes.ok());
    QCOMPARE(bytes.error, QStringLiteral("File too large"));  // the system's reason
    QVERIFY(!streamed.ok());
    QCOMPARE(readAll(path), QByteArray("old bytes"));
    QCOMPARE(filesIn(dir.path()), QStringList{"a.json"});
  }

  void keepsTheOldFileWhenTheWriterGivesUp() {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.png");
    QVERIFY(saveFile(path, "old").ok());
    const SaveResult r = saveFile(path, [](QIODevice& out) {
      out.write("half");
      return false;
    });
    QVERIFY(!r.ok());
    QCOMPARE(readAll(path), QByteArray("old"));
    QVERIFY(!saveFile(QString(), "x").ok());
    QVERIFY(!saveFile(dir.filePath("no/such/folder/a.json"), "x").ok());
    QCOMPARE(filesIn(dir.path()), QStringList{"a.png"});
  }

  // Each store on a full disk: the old file stays whole and the failure is said.

  void qsoLog() {
    QTemporaryDir dir;
    const QString path = dir.filePath("QSO.json");
    QsoStore store(path);
    QVERIFY(store.upsert(contact("BG2ABC")));
    const QByteArray before = readAll(path);
    const QsoEntry second = contact("DL1AB");
    bool saved = true;
    QString exported;
    {
      FileSizeLimit full(FULL_AFTER_BYTES);
      saved = store.upsert(second);
      exported = store.exportTo("adif", dir.filePath("log.adi"));
    }
    QVERIFY(!saved);
    QVERIFY2(store.saveError().startsWith(QStringLiteral("保存失败：")), qPrintable(store.saveError()));
    QCOMPARE(store.count(), 2);  // still in memory
    QCOMPARE(readAll(path), before);
    QVERIFY2(exported.startsWith(QStringLiteral("导出失败：")), qPrintable(exported));
    QCOMPARE(filesIn(dir.path()), QStringList{"QSO.json"});
    QVERIFY(store.upsert(second));  // room again: the next save lands
    QVERIFY(store.saveError().isEmpty());
    QCOMPARE(QsoStore(path).count(), 2);
  }

  // APRS keeps its failures off the screens; its log says it.
  void aprsData() {
    AprsIsServer server;
    FreshSettings settings;
    QTemporaryDir dir;
    InMemorySecretStore secrets;
    const QString path = dir.filePath("APRS.json");
    auto store = std::make_unique<aprs::AprsStore>(*settings.defaults, secrets, path);
    aprs::AprsConfig c;
    c.callsign = QStringLiteral("BG2ABC");
    c.server = QStringLiteral("127.0.0.1");
    c.port = server.port();
    c.licenseConfirmed = true;
    store->setConfig(c);
    store->connect();
    QVERIFY(QTest::qWaitFor([&] { return store->isConnected(); }));
    server.sendLines({"DL1AB>APRS,TCPIP*,qAC,T2TEST:!4903.50N/07201.75W-first"});
    QVERIFY(QTest::qWaitFor([&] { return store->stations().size() == 1; }));
    store->flush();
    const QByteArray before = readAll(path);
    QVERIFY(before.contains("DL1AB"));
    server.sendLines({"DL2CD>APRS,TCPIP*,qAC,T2TEST:!4904.00N/07202.00W-second"});
    QVERIFY(QTest::qWaitFor([&] { return store->stations().size() == 2; }));
    {
      FileSizeLimit full(FULL_AFTER_BYTES);
      store->flush();
    }
    QCOMPARE(readAll(path), before);
    QVERIFY(store->log().filter(QStringLiteral("无法保存 APRS.json：")).size() == 1);
    store->disconnect();
  }

  // A picture that cannot be written is not listed; an index that cannot be written keeps
  // the old one, and the gallery's log says why.
  void sstvGallery() {
    QTemporaryDir dir;
    SstvStore store(dir.path());
    const QByteArray signal = sstvSignal("Robot 36");
    const SstvDecodeOutcome first = store.decode(signal);
    QVERIFY2(first.success, qPrintable(first.message));
    const QByteArray index = readAll(store.indexPath());
    const QStringList files = filesIn(dir.path());
    WarningCollector warnings;
    SstvDecodeOutcome second;
    {
      FileSizeLimit full(FULL_AFTER_BYTES);
      second = store.decode(signal);
      store.remove(first.image);
    }
    QVERIFY(!second.success);
    QCOMPARE(second.message, QStringLiteral("保存图片失败"));
    QCOMPARE(readAll(store.indexPath()), index);
    const QStringList said = warnings.take();
    QVERIFY2(said.filter("SSTV gallery: cannot write").size() == 2, qPrintable(said.join('\n')));
    QVERIFY(said.filter(store.indexPath()).size() == 1);
    QStringList left = files;
    left.removeAll(first.image.fileName);  // removed on purpose; only the index lags
    QCOMPARE(filesIn(dir.path()), left);
  }

  void aiHistory() {
    QTemporaryDir dir;
    AiHistoryStore store(dir.filePath("AI"), dir.filePath("export"));
    const QString a = AiHistoryStore::newSessionId(), b = AiHistoryStore::newSessionId();
    using velkor::ai::AiMessage;
    QVERIFY(store.save(a, {AiMessage::user("你好"), AiMessage::assistant("你好！")}));
    QVERIFY(store.save(b, {AiMessage::user("第二段")}));
    const QString conversation = dir.filePath("AI/" + a + ".json");
    const QByteArray file = readAll(conversation), index = readAll(dir.filePath("AI/index.json"));
    WarningCollector warnings;
    QString problem;
    bool saved = true;
    {
      FileSizeLimit full(FULL_AFTER_BYTES);
      saved =
          store.save(a, {AiMessage::user("你好"), AiMessage::assistant("你好！"), AiMessage::user("再见")}, &problem);
      store.remove(b);
    }
    QVERIFY(!saved);
    QVERIFY(!problem.isEmpty());
    QCOMPARE(readAll(conversation), file);
    QCOMPARE(readAll(dir.filePath("AI/index.json")), index);
    QCOMPARE(warnings.take().filter("AI history: cannot write").size(), 1);
    QCOMPARE(QDir(dir.filePath("AI")).entryList(QDir::Files).size(), 2);  // a's file and the index
  }

  void settingsFile() {
    FreshSettings s;
    s.defaults->setString("velkor.test.a", "first");
    s.defaults->sync();
    const QByteArray before = readAll(s.dir.filePath("settings.ini"));
    {
      FileSizeLimit full(FULL_AFTER_BYTES);
      s.defaults->setString("velkor.test.b", "second");
    }
    QCOMPARE(readAll(s.dir.filePath("settings.ini")), before);
  }

  void satelliteCaches() {
    QTemporaryDir dir;
    TleDiskCache tle("tle-cache.json", dir.path());
    TransmitterDiskCache transmitters("transmitters-cache.json", dir.path());
    const std::vector<velkor::data::satellite::tle::TleRecord> records = {
        {"ISS (ZARYA)", 25544, "1 25544U 98067A   24001.50000000  .00001000  00000-0  10000-3 0  9990",
         "2 25544  51.6400 100.0000 0005000  10.0000 350.0000 15.50000000100000"}};
    const std::vector<velkor::shared::Transmitter> list = {
        {25544, "Mode V/U FM", "FM", 145'990'000, 437'800'000, false, "active"}};
    QVERIFY(tle.save(records, 1));
    QVERIFY(transmitters.save(list));
    const QByteArray tleBefore = readAll(tle.filePath()), txBefore = readAll(transmitters.filePath());
    bool tleSaved = true, txSaved = true;
    {
      FileSizeLimit full(FULL_AFTER_BYTES);
      tleSaved = tle.save(records, 2);
      txSaved = transmitters.save(list);
    }
    QVERIFY(!tleSaved);
    QVERIFY(!txSaved);
    QCOMPARE(readAll(tle.filePath()), tleBefore);
    QCOMPARE(readAll(transmitters.filePath()), txBefore);
    QCOMPARE(filesIn(dir.path()), (QStringList{"tle-cache.json", "transmitters-cache.json"}));
  }
};

QTEST_GUILESS_MAIN(CheckedSaveTest)
#include "checked_save_test.moc"
