// The tracker's disk caches: round trips, and files that must read as no cache at all
// while staying on disk untouched until the next good save. The QBENCHMARK slots measure a
// catalogue-sized load and save (reported, never asserted).
#include <QDir>
#include <QFile>
#include <QtTest>

#include "app/satellite/tle_disk_cache.h"
#include "app/satellite/tracker_cache_file.h"
#include "app/satellite/transmitter_disk_cache.h"
#include "satellite/tracker_fixtures.h"
#include "test_support.h"

using namespace velkor::app;
using velkor::data::satellite::tle::TleRecord;
using velkor::shared::Transmitter;

namespace {

// Returns the file's whole contents, or an empty array when it cannot be opened, so a missing file
// and an empty one compare the same.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file with exactly these bytes; on a failed open QVERIFY returns from this helper
// only, records the failure, and nothing is written.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Three records: a named one, one with an empty name, and one whose name mixes non-ASCII text, a
// quote, a backslash, a tab, a control byte and a slash, with the largest signed 32-bit NORAD
// number and lines that are not element sets, so the round trip exercises the encoder's escaping
// and integer range.
const std::vector<TleRecord> RECORDS = {
    {"ISS (ZARYA)", 25544, "1 25544U 98067A   24001.50000000  .00001000  00000-0  10000-3 0  9990",
     "2 25544  51.6400 100.0000 0005000  10.0000 350.0000 15.50000000100000"},
    {"", 7530, "1 07530U 74089B   24001.50000000  .00000100  00000-0  10000-3 0  9990",
     "2 07530 101.9000  50.0000 0012000  90.0000 270.0000 12.53600000100000"},
    {"北斗 \"Q\"\\\t\x01/", 2147483647, "l1", "l2"},
};

}  // namespace

// Each slot builds its caches in its own QTemporaryDir, so no file from one slot is seen by
// another.
class DiskCacheTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { velkor::test::enterTestMode(); }

  void elementSetsRoundTrip() {
    QTemporaryDir dir;
    TleDiskCache cache("tle-cache.json", dir.path());
    // A fresh directory holds no file, so load yields an empty optional before anything is saved.
    QVERIFY(!cache.load());
    // The fetch time has a non-zero millisecond part, so the comparison below shows it is kept to
    // the millisecond.
    QVERIFY(cache.save(RECORDS, 1'723'000'000'123));
    const auto loaded = cache.load();
    QVERIFY(loaded);
    // Records compare field by field, so the escaped name must read back to the same text.
    QVERIFY(loaded->records == RECORDS);
    QCOMPARE(loaded->fetchedAtMs, 1'723'000'000'123);

    // An empty list keeps the full file.
    const QByteArray before = fileBytes(cache.filePath());
    // An empty list makes save return false rather than write a file with no records.
    QVERIFY(!cache.save({}, 5));
    QCOMPARE(fileBytes(cache.filePath()), before);
    // No temporary file is left next to it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"tle-cache.json"}));
  }

  // Each row breaks one thing; the file lambda wraps the given record text in an otherwise
  // well-formed envelope whose fetchedAtMs is 5.
  void malformedElementSetFiles_data() {
    QTest::addColumn<QByteArray>("content");
    const QByteArray record = R"({"name":"A","norad":1,"line1":"x","line2":"y"})";
    const auto file = [](const QByteArray& records) { return R"({"fetchedAtMs":5,"records":[)" + records + "]}"; };
    // The first 40 bytes end inside the first record, so the document never closes.
    QTest::newRow("truncated") << file(record).left(40);
    QTest::newRow("no line2") << file(R"({"name":"A","norad":1,"line1":"x"})");
    // One bad record makes the whole file read as no cache; the good record before it is not kept.
    QTest::newRow("one good, one without line2") << file(record + R"(,{"name":"B","norad":2,"line1":"x"})");
    QTest::newRow("norad as text") << file(R"({"name":"A","norad":"1","line1":"x","line2":"y"})");
    QTest::newRow("norad fraction") << file(R"({"name":"A","norad":1.5,"line1":"x","line2":"y"})");
    // 2147483648 is one above the largest signed 32-bit value; the next row is one below the
    // smallest.
    QTest::newRow("norad above 32 bits") << file(R"({"name":"A","norad":2147483648,"line1":"x","line2":"y"})");
    QTest::newRow("norad below 32 bits") << file(R"({"name":"A","norad":-2147483649,"line1":"x","line2":"y"})");
    QTest::newRow("name null") << file(R"({"name":null,"norad":1,"line1":"x","line2":"y"})");
    QTest::newRow("fetch time as text") << QByteArray(R"({"fetchedAtMs":"5","records":[)" + record + "]}");
    QTest::newRow("no fetch time") << QByteArray(R"({"records":[)" + record + "]}");
    QTest::newRow("records not a list") << QByteArray(R"({"fetchedAtMs":5,"records":{}})");
    QTest::newRow("record not an object") << file("[1]");
    // A well-formed file whose list is empty reads as no cache, matching save's refusal of an
    // empty list.
    QTest::newRow("empty records") << file("");
    QTest::newRow("top-level array") << QByteArray("[" + record + "]");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("binary") << QByteArray("\xff\xfe\x00\x01", 4);
  }
  // A file that fails to load must still be on disk byte for byte; only a successful save replaces
  // it, and that file then loads.
  void malformedElementSetFiles() {
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    TleDiskCache cache("tle-cache.json", dir.path());
    writeFile(cache.filePath(), content);
    QVERIFY(!cache.load());
    QCOMPARE(fileBytes(cache.filePath()), content);
    // Until a good save replaces it.
    QVERIFY(cache.save(RECORDS, 9));
    QVERIFY(cache.load());
  }

  void unreadablePlaces() {
    QTemporaryDir dir;
    // A folder where the file should be: nothing loads, nothing is written, nothing breaks.
    QVERIFY(QDir(dir.path()).mkdir("tle-cache.json"));
    // The cache's file path names the folder made just above.
    TleDiskCache folder("tle-cache.json", dir.path());
    QVERIFY(!folder.load());
    QVERIFY(!folder.save(RECORDS, 1));
    // The failed save left the folder in place.
    QVERIFY(QFileInfo(folder.filePath()).isDir());

    // A file above the size limit is not read.
    TleDiskCache big("big.json", dir.path());
    {
      // The file starts with a real encoding minus its last two bytes; resize then pads it with
      // zero bytes to one byte over MAX_FILE_BYTES.
      QFile f(big.filePath());
      QVERIFY(f.open(QIODevice::WriteOnly));
      const QByteArray head = TleDiskCache::encode(RECORDS, 1);
      f.write(head.left(head.size() - 2));
      QVERIFY(f.resize(TrackerCacheFile::MAX_FILE_BYTES + 1));
    }
    // Past the size limit load returns nothing, and the check after it shows the file keeps its
    // padded size.
    QVERIFY(!big.load());
    QCOMPARE(QFileInfo(big.filePath()).size(), TrackerCacheFile::MAX_FILE_BYTES + 1);

    // The default place is the per-user cache folder.
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Without a directory argument the file lands in QStandardPaths' CacheLocation for this user.
    QCOMPARE(QFileInfo(TleDiskCache("x.json").filePath()).absolutePath(), QDir(expected).absolutePath());
    QVERIFY(!TleDiskCache("x.json").filePath().startsWith(QDir::tempPath() + "/x"));
  }

  void transmittersRoundTrip() {
    QTemporaryDir dir;
    TransmitterDiskCache cache("transmitters-cache.json", dir.path());
    // The third entry has no mode, a zero uplink and a 24.048 GHz downlink, above any 32-bit
    // integer, so the frequency fields must round-trip as 64-bit values.
    const std::vector<Transmitter> list = {
        {25544, "Mode V/U FM", "FM", 145'990'000, 437'800'000, false, "active"},
        {7530, "Mode U/V", "USB", 432'125'000, 145'950'000, true, "inactive"},
        {1, "far", "", 0, 24'048'000'000, false, "unknown"},
    };
    // An empty list is refused, and no file is created for it.
    QVERIFY(!cache.save({}));
    QVERIFY(!QFile::exists(cache.filePath()));
    QVERIFY(cache.save(list));
    const auto loaded = cache.load();
    QVERIFY(loaded);
    QVERIFY(*loaded == list);

    // Five damaged files: inverted as text, a fractional uplink, no status, an empty item list,
    // and a cut-off document; each must load as nothing and stay on disk unchanged.
    for (const QByteArray& bad : {
             QByteArray(R"({"fetchedAtMs":1,"items":[{"norad":1,"name":"a","mode":"b","uplinkHz":1,)"
                        R"("downlinkHz":2,"inverted":"no","status":"active"}]})"),
             QByteArray(R"({"fetchedAtMs":1,"items":[{"norad":1,"name":"a","mode":"b","uplinkHz":1.5,)"
                        R"("downlinkHz":2,"inverted":false,"status":"active"}]})"),
             QByteArray(R"({"fetchedAtMs":1,"items":[{"norad":1,"name":"a","mode":"b","uplinkHz":1,)"
                        R"("downlinkHz":2,"inverted":false}]})"),
             QByteArray(R"({"fetchedAtMs":1,"items":[]})"),
             QByteArray(R"({"items":[)"),
         }) {
      writeFile(cache.filePath(), bad);
      // The file text is printed with a failure so the row that broke is visible.
      QVERIFY2(!cache.load(), bad.constData());
      QCOMPARE(fileBytes(cache.filePath()), bad);
    }
  }

  void benchLoad12000() {
    QTemporaryDir dir;
    TleDiskCache cache("tle-cache.json", dir.path());
    // The 12 000 records are written once, outside the measured block, so only load is timed.
    QVERIFY(cache.save(velkor::test::generatedGroup(60000, 12'000, "ACTIVE"), 1));
    std::size_t n = 0;
    // The count is read after the loop so the measured load cannot be skipped as unused.
    QBENCHMARK { n = cache.load()->records.size(); }
    QCOMPARE(n, std::size_t(12'000));
  }

  void benchSave12000() {
    QTemporaryDir dir;
    TleDiskCache cache("tle-cache.json", dir.path());
    const auto records = velkor::test::generatedGroup(60000, 12'000, "ACTIVE");
    // Every iteration rewrites the same file, and each save must succeed.
    QBENCHMARK { QVERIFY(cache.save(records, 1)); }
  }
};

QTEST_GUILESS_MAIN(DiskCacheTest)
#include "disk_cache_test.moc"
