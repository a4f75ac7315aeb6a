// The QSO log: the QSO.json form, unreadable files set aside rather than overwritten, failed
// saves kept in memory, ordering, the export record and exports to a chosen file.

#include "app/qso/qso_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/qso/station_text.h"
#include "test_support.h"

using velkor::app::QsoEntry;
using velkor::app::QsoStore;
using velkor::app::StationText;
using velkor::test::readAll;
using velkor::test::writeAll;

namespace {

// Builds a complete 20m FT8 entry with fixed reports. The id is parsed only when one is given;
// otherwise it stays whatever QsoEntry starts with.
QsoEntry entry(const QString& call, qint64 timeMs, const QString& id = {}) {
  QsoEntry e;
  if (!id.isEmpty()) e.id = QUuid::fromString(id);
  e.callsign = call;
  e.reportSent = "-12";
  e.reportReceived = "-08";
  e.bandName = "20m";
  e.freqHz = 14074000;
  e.mode = "FT8";
  e.qsoTimeMs = timeMs;
  e.isComplete = true;
  return e;
}

// 2024-03-01 08:05:09.250 UTC.
constexpr qint64 T0 = 1709280309250;

}  // namespace

class QsoStoreTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // Every slot uses the same file name inside one temporary directory that lives as long as the
  // test object.
  QString path() const { return dir_.filePath("QSO.json"); }

 private slots:
  // Runs before each slot. It empties the shared directory so files that an earlier slot wrote or
  // set aside cannot change the counts the next slot checks.
  void init() {
    velkor::test::enterTestMode();
    for (const QString& f : QDir(dir_.path()).entryList(QDir::Files)) QFile::remove(dir_.filePath(f));
  }

  void writesTheFileForm() {
    QsoStore store(path());
    // The id is given in braces and lower case, but the expected file below has it in upper case
    // without braces. The qsoTime there is in seconds: T0 / 1000 = 1709280309.250, minus 978307200
    // gives 730973109.250.
    QsoEntry e = entry("BA1ABC", T0, "{0b0c1e6a-7f3e-4d8a-9a51-2c3d4e5f6a7b}");
    e.grid = "OM89";
    e.myGrid = "OM44";
    e.operatorCallsign = "BH4XYZ";
    e.comment = "北京 \"quoted\"\n";
    QVERIFY(store.upsert(e));
    QCOMPARE(QString::fromUtf8(readAll(path())), QStringLiteral(R"([
  {
    "bandName" : "20m",
    "callsign" : "BA1ABC",
    "comment" : "北京 \"quoted\"\n",
    "freqHz" : 14074000,
    "grid" : "OM89",
    "id" : "0B0C1E6A-7F3E-4D8A-9A51-2C3D4E5F6A7B",
    "isComplete" : true,
    "mode" : "FT8",
    "myGrid" : "OM44",
    "operatorCallsign" : "BH4XYZ",
    "qsoTime" : 730973109.250,
    "reportReceived" : "-08",
    "reportSent" : "-12"
  }
])"));
    // And reads it back as it was, also with a lower-case id and extra keys.
    QsoStore again(path());
    // The comparison covers every field, including the comment with its quote and newline, so the
    // file form has to round-trip exactly.
    QCOMPARE(again.entries(), QList<QsoEntry>{e});
    QByteArray bytes = readAll(path());
    // Lower-cases the id and adds a key the store does not know. Reading must still give the same
    // entry, so the id is parsed without regard to case and unknown keys are skipped.
    bytes.replace("0B0C1E6A", "0b0c1e6a").replace("\"mode\"", "\"extra\" : 1, \"mode\"");
    writeAll(path(), bytes);
    QCOMPARE(QsoStore(path()).entries(), QList<QsoEntry>{e});
  }

  // Every row except the first must be set aside. Each one breaks a single rule: valid JSON, an
  // array of objects, every key present with its type, an integral frequency, a parsable id, no
  // byte-order mark, and a time in range.
  void anUnreadableFileIsSetAsideNeverOverwritten_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good =
        R"([{"bandName":"20m","callsign":"BA1ABC","comment":"","freqHz":14074000,"grid":"",)"
        R"("id":"0B0C1E6A-7F3E-4D8A-9A51-2C3D4E5F6A7B","isComplete":true,"mode":"FT8",)"
        R"("myGrid":"","operatorCallsign":"","qsoTime":730972309,"reportReceived":"","reportSent":""}])";
    QTest::newRow("readable, for comparison") << good;
    // Half of the valid text, so the JSON ends partway through and cannot be parsed.
    QTest::newRow("truncated") << good.left(good.size() / 2);
    QTest::newRow("not an array") << QByteArray(R"({"callsign":"BA1ABC"})");
    QTest::newRow("a missing key") << QByteArray(good).replace(R"("mode":"FT8",)", "");
    QTest::newRow("freqHz as text") << QByteArray(good).replace("14074000", "\"14074000\"");
    QTest::newRow("a fractional frequency") << QByteArray(good).replace("14074000", "14074000.5");
    QTest::newRow("a bad id") << QByteArray(good).replace("0B0C1E6A-", "nope-");
    QTest::newRow("a byte-order mark") << QByteArray("\xEF\xBB\xBF") + good;
    QTest::newRow("an element that is no object") << QByteArray("[1]");
    QTest::newRow("a time out of range") << QByteArray(good).replace("730972309", "1e300");
    // The explicit length 6 is needed because the bytes contain NULs, and the plain const char*
    // constructor would stop at the first one.
    QTest::newRow("not UTF-8 JSON") << QByteArray("\xFF\xFE[\x00]\x00", 6);
  }
  void anUnreadableFileIsSetAsideNeverOverwritten() {
    QFETCH(QByteArray, bytes);
    writeAll(path(), bytes);
    QsoStore store(path());
    // The readable row is the control: one entry loads with no notice, so the checks below show
    // the store rejecting the damaged bytes and not the file as such.
    if (QByteArray(QTest::currentDataTag()).startsWith("readable")) {
      QCOMPARE(store.count(), 1);
      QCOMPARE(store.loadNotice(), QString());
      return;
    }
    QCOMPARE(store.count(), 0);
    QVERIFY2(store.loadNotice().startsWith(QStringLiteral("QSO.json 无法读取")), qPrintable(store.loadNotice()));
    // Exactly one copy must be set aside under the QSO.unreadable-*.json pattern. Its name must
    // appear in the notice, and its bytes must equal what was written.
    const QStringList aside = QDir(dir_.path()).entryList({"QSO.unreadable-*.json"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QVERIFY(store.loadNotice().contains(aside.front()));
    QCOMPARE(readAll(dir_.filePath(aside.front())), bytes);
    // The next save starts a new file and leaves the old one alone.
    QVERIFY(store.upsert(entry("BA1ABC", T0)));
    // After the save, QSO.json holds only the new entry, and the set-aside copy is still byte for
    // byte the original.
    QCOMPARE(QsoStore(path()).count(), 1);
    QCOMPARE(readAll(dir_.filePath(aside.front())), bytes);
  }

  // Past the cap the file is not read, which would hold the window, and never written over.
  void aFileOverTheCapStaysAsItIs() {
    // A valid head followed by padding up to one byte past the cap. This shows the file is refused
    // for its size alone, not for its content.
    const QByteArray head = velkor::app::encodeQsoJson({entry("BA1ABC", T0)});
    {
      QFile f(path());
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(head);
      QVERIFY(f.resize(QsoStore::MAX_FILE_BYTES + 1));
    }
    QsoStore store(path());
    QCOMPARE(store.count(), 0);
    QVERIFY2(store.loadNotice().contains(QStringLiteral("超过可读取的 8 MB，未读取；文件保持原样")),
             qPrintable(store.loadNotice()));
    // The save is refused because writing would replace a file that was never read. The size and
    // head checks below confirm the file was not touched.
    QVERIFY(!store.upsert(entry("BA2XYZ", T0)));
    QCOMPARE(store.saveError(), QStringLiteral("保存失败：QSO.json 超过读取上限，未覆盖原文件"));
    QCOMPARE(QFileInfo(path()).size(), QsoStore::MAX_FILE_BYTES + 1);
    QFile f(path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(head.size()), head);
  }

  void missingOrEmptyFilesGiveAnEmptyLogQuietly() {
    QsoStore none(path());
    QCOMPARE(none.count(), 0);
    QCOMPARE(none.loadNotice(), QString());
    // An empty JSON array loads without a notice, just like a missing file.
    writeAll(path(), "[]");
    QsoStore empty(path());
    QCOMPARE(empty.count(), 0);
    QCOMPARE(empty.loadNotice(), QString());
    // Deleting what is not there still writes the file.
    QFile::remove(path());
    // Removing an unknown id still reports success and writes the empty log. The file was deleted
    // just before, so it must be created again.
    QVERIFY(empty.remove(QUuid::createUuid()));
    // The layout an empty list gets in the indented file form.
    QCOMPARE(readAll(path()), QByteArray("[\n\n]"));
    QCOMPARE(QsoStore(path()).count(), 0);
  }

  void aFailedSaveKeepsTheEntryAndSaysSo() {
    // A regular file named blocker makes blocker/QSO.json impossible to create, so every save to
    // that path fails.
    writeAll(dir_.filePath("blocker"), "a file where a folder should be");
    QsoStore store(dir_.filePath("blocker/QSO.json"));
    QSignalSpy errors(&store, &QsoStore::saveErrorChanged);
    QVERIFY(!store.upsert(entry("BA1ABC", T0)));
    // The entry stays in memory even though it never reached disk. The failure is reported through
    // saveError and exactly one saveErrorChanged signal.
    QCOMPARE(store.count(), 1);
    QVERIFY(store.saveError().startsWith(QStringLiteral("保存失败：")));
    QCOMPARE(errors.count(), 1);
  }

  void keepsNewestFirstAndEqualTimesInOrder() {
    QsoStore store(path());
    store.upsert(entry("A", T0));
    store.upsert(entry("B", T0 + 1000));
    store.upsert(entry("C", T0));  // equal time: after the one already there
    auto calls = [&] {
      QStringList l;
      for (const QsoEntry& e : store.entries()) l << e.callsign;
      return l;
    };
    // B is newest, so it comes first. A and C have equal times and keep their insertion order.
    QCOMPARE(calls(), (QStringList{"B", "A", "C"}));
    QCOMPARE(QsoStore(path()).entries(), store.entries());  // file order survives loading
    QsoEntry moved = store.entries()[0];
    moved.qsoTimeMs = T0 - 1000;
    // Moving B to T0 − 1000 makes it the oldest, so it goes to the end: A, C, B.
    store.upsert(moved);
    QCOMPARE(calls(), (QStringList{"A", "C", "B"}));
    // Removes rows 0 and 2, which are A and B. Row 7 does not exist; it is ignored and the call
    // still succeeds.
    QVERIFY(store.removeRows({0, 2, 7}));
    QCOMPARE(calls(), QStringList{"C"});
    // deleteId takes the id in its text form.
    QVERIFY(store.deleteId(store.entries()[0].id.toString()));
    QCOMPARE(store.count(), 0);
  }

  void theExportRecord() {
    // A negative time checks that qsoTime is copied through unchanged, as -1500.
    QsoEntry e = entry("BA1ABC", -1500);
    e.reportSent = "";
    e.reportReceived = " ";
    e.grid = "";
    e.comment = "x";
    const velkor::shared::QsoRecord r = e.toShared();
    // An empty sent report becomes "-99", but the single-space received report is kept as it is.
    // Only an empty report is filled in.
    QCOMPARE(r.reportSent, std::string("-99"));
    QCOMPARE(r.reportReceived, std::string(" "));
    // The empty grid and the operator, which was never set, both leave their optional fields
    // empty. The non-empty comment is carried over.
    QVERIFY(!r.grid);
    QVERIFY(!r.operator_);
    QCOMPARE(r.comment.value_or(""), std::string("x"));
    QCOMPARE(r.qsoTime, -1500);
  }

  void exportsToTheChosenFile() {
    QsoStore store(path());
    const QString adi = dir_.filePath("log.adi");
    // An empty string means success. An empty log still gets a header ending in <EOH>, with no
    // <EOR> record.
    QCOMPARE(store.exportTo("adi", adi), QString());  // an empty log is a file without records
    QVERIFY(readAll(adi).contains("<EOH>"));
    QVERIFY(!readAll(adi).contains("<EOR>"));
    store.upsert(entry("BA1ABC", T0));
    store.upsert(entry("BG2DEF", T0 + 60000));
    QCOMPARE(store.exportTo("adi", adi), QString());
    QCOMPARE(readAll(adi).count("<EOR>"), 2);
    // Records are written newest first: BG2DEF, one minute later, comes before BA1ABC.
    QVERIFY(readAll(adi).indexOf("BG2DEF") < readAll(adi).indexOf("BA1ABC"));
    const QString xml = dir_.filePath("log.xml");
    // The URL form writes the same way to a local file. The XML file has to begin with an XML
    // declaration.
    QCOMPARE(store.exportToUrl("xml", QUrl::fromLocalFile(xml)), QString());
    QVERIFY(readAll(xml).startsWith("<?xml"));
    // A path whose folders do not exist gives a message starting with the export failure prefix
    // instead of an empty string.
    QVERIFY(store.exportTo("adi", dir_.filePath("no/such/folder/x.adi")).startsWith(QStringLiteral("导出失败：")));
    QVERIFY(store.suggestedExportUrl("xml").fileName().startsWith("Velkor_QSO_"));
    QVERIFY(store.suggestedExportUrl("xml").fileName().endsWith(".xml"));
    QVERIFY(store.suggestedExportUrl("adi").fileName().endsWith(".adi"));
  }

  void theFormsMapRoundTrips() {
    QsoStore store(path());
    // A fresh form starts at 40m on 7074000 Hz, marked complete, with "-99" as the sent report.
    const QVariantMap fresh = store.newEntry();
    QCOMPARE(fresh["reportSent"].toString(), QStringLiteral("-99"));
    QCOMPARE(fresh["bandName"].toString(), QStringLiteral("40m"));
    QCOMPARE(fresh["freqHz"].toLongLong(), 7074000);
    QCOMPARE(fresh["isComplete"].toBool(), true);
    QsoEntry e = entry("BA1ABC", T0);
    // Converting an entry to the form map and back must give an equal entry.
    QCOMPARE(QsoStore::fromMap(QsoStore::toMap(e)), e);
  }

  void callsignsAndLocatorsInTheirStandardForm_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("callsign");
    QTest::addColumn<QString>("locator");
    // Callsigns are trimmed and fully upper-cased. Locators are trimmed, with the first two
    // characters upper-cased, the fifth and sixth lower-cased, and the rest kept as typed.
    QTest::newRow("lower case") << "ja1xyz"
                                << "JA1XYZ"
                                << "JA1xyz";
    QTest::newRow("blanks around") << " bh4abc/p\t"
                                   << "BH4ABC/P"
                                   << "BH4abc/p";
    QTest::newRow("square") << "om44"
                            << "OM44"
                            << "OM44";
    QTest::newRow("subsquare") << "om44AB"
                               << "OM44AB"
                               << "OM44ab";
    // The eighth character onward follows the same rule: the callsign upper-cases all of it, and
    // the locator keeps the third and fourth pairs as typed.
    QTest::newRow("extended") << "Jn58Td25xq"
                              << "JN58TD25XQ"
                              << "JN58td25xq";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
  }
  void callsignsAndLocatorsInTheirStandardForm() {
    QFETCH(QString, typed);
    QFETCH(QString, callsign);
    QFETCH(QString, locator);
    QCOMPARE(StationText::callsign(typed), callsign);
    QCOMPARE(StationText::locator(typed), locator);
  }

  // Entries typed in lower case before callsigns were normalised: shown and edited in
  // the standard form, the file left as it is and still read.
  void oldLowerCaseEntriesAreShownNormalised() {
    // Writes the lower-case entry straight to the file, not through the store, so it is stored
    // un-normalised.
    QsoEntry e = entry("ja1xyz", T0);
    e.grid = "pm95VX";
    e.operatorCallsign = "bh4abc";
    e.myGrid = "om44";
    writeAll(path(), velkor::app::encodeQsoJson({e}));
    const QByteArray before = readAll(path());
    QsoStore store(path());
    // Both the list roles and the form map show normalised text: "pm95VX" becomes "PM95vx".
    QCOMPARE(store.data(store.index(0), QsoStore::CallsignRole).toString(), QStringLiteral("JA1XYZ"));
    QCOMPARE(store.data(store.index(0), QsoStore::GridRole).toString(), QStringLiteral("PM95vx"));
    const QVariantMap form = store.entryAt(0);
    QCOMPARE(form["callsign"].toString(), QStringLiteral("JA1XYZ"));
    QCOMPARE(form["grid"].toString(), QStringLiteral("PM95vx"));
    QCOMPARE(form["operatorCallsign"].toString(), QStringLiteral("BH4ABC"));
    QCOMPARE(form["myGrid"].toString(), QStringLiteral("OM44"));
    // Just reading and showing the entry must not rewrite the file.
    QCOMPARE(readAll(path()), before);
    // Saved again from the form, it is stored normalised and reads back.
    QVERIFY(store.save(form));
    // After the form is saved, the file holds the normalised values under the same id, so the edit
    // replaces the entry and does not add a new one.
    const QsoEntry saved = QsoStore(path()).entries().value(0);
    QCOMPARE(saved.callsign, QStringLiteral("JA1XYZ"));
    QCOMPARE(saved.grid, QStringLiteral("PM95vx"));
    QCOMPARE(saved.id, e.id);
  }
};

QTEST_GUILESS_MAIN(QsoStoreTest)
#include "qso_store_test.moc"
