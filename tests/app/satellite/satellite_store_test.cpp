// The satellite list store over a fake tracker: the join of rows, the filter test, the sort,
// the 80 ms debounce, the pruning of deleted categories from the filter and the row model.
#include "app/satellite/satellite_store.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include "app/satellite/satellite_category_manager.h"
#include "app/satellite/satellite_rows_model.h"
#include "test_support.h"

using namespace velkor::app;
using velkor::data::satellite::tle::TleRecord;
using velkor::facade::PassSnapshot;
using velkor::shared::Transmitter;

namespace {

// Its public containers are filled before binding and may be changed in place afterwards; AMSAT
// reports are keyed straight by number.
struct FakeSource : SatelliteListSource {
  std::vector<TleRecord> sats, amateur;
  QHash<qint32, std::vector<Transmitter>> radios;
  QHash<qint32, PassSnapshot> passes;
  QHash<qint32, QString> amsat;
  const std::vector<TleRecord>& satellites() const override { return sats; }
  const std::vector<TleRecord>& amateurSatellites() const override { return amateur; }
  const QHash<qint32, std::vector<Transmitter>>& transmittersByNorad() const override { return radios; }
  QHash<qint32, PassSnapshot> passByNorad() const override { return passes; }
  std::optional<QString> amsatStatus(qint32 n) const override {
    return amsat.contains(n) ? std::optional<QString>(amsat.value(n)) : std::nullopt;
  }
};

// The element lines are short placeholders; these tests use only the name and number.
TleRecord rec(const char* name, qint32 norad) { return TleRecord{name, norad, "1 x", "2 x"}; }
// Only mode and status are set, so the radio has an empty name.
Transmitter radio(const char* mode, bool active) {
  Transmitter t;
  t.mode = mode;
  t.status = active ? "active" : "inactive";
  return t;
}
// Every pass lasts ten minutes and peaks at 44.5°, which the card rounds to "45°".
PassSnapshot pass(qint64 aosMs, bool visible) {
  PassSnapshot p;
  p.aosMs = aosMs;
  p.losMs = aosMs + 600'000;
  p.maxElevationDeg = 44.5;
  p.isCurrentlyVisible = visible;
  return p;
}

QList<qint32> ids(const QList<SatelliteListItem>& items) {
  QList<qint32> out;
  for (const auto& i : items) out << i.id();
  return out;
}

// A store with its own manager and settings file, bound to `source`.
struct Fixture {
  // Members are built in declaration order: the settings file first, then the manager reading its
  // defaults, then the store watching the manager; reordering would hand out references to unbuilt
  // members.
  velkor::test::FreshSettings settings;
  SatelliteCategoryManager manager{*settings.defaults};
  SatelliteStore store{manager};
  // Points at the source after the store takes ownership of it, so tests can edit the data the
  // store reads.
  FakeSource* source = nullptr;
  explicit Fixture(std::unique_ptr<FakeSource> s = std::make_unique<FakeSource>()) {
    source = s.get();
    store.bindSource(std::move(s));
  }
  // Lets a manager edit publish and the store's debounce run.
  void settle() {
    QCoreApplication::processEvents();
    // QTRY_VERIFY keeps processing events until the debounce has fired, failing after its timeout.
    QTRY_VERIFY(!store.isRebuildPending());
  }
};

}  // namespace

class SatelliteStoreTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { velkor::test::enterTestMode(); }

  void unboundStoreHasNoRows() {
    velkor::test::FreshSettings s;
    SatelliteCategoryManager manager(*s.defaults);
    SatelliteStore store(manager);
    QVERIFY(store.items().isEmpty());
    QVERIFY(store.visibleItems().isEmpty());
    QCOMPARE(store.categorizedCount(), 0);
    QCOMPARE(store.visibleRows()->rowCount(), 0);
  }

  void rowsJoinEverySource() {
    auto src = std::make_unique<FakeSource>();
    src->sats = {rec("ISS (ZARYA)", 25544), rec("NOAA 19", 33591), rec("AO-7", 7530)};
    src->amateur = {rec("ISS (ZARYA)", 25544)};
    // The inactive FM radio, the empty mode and the repeated CW add nothing, so CW is the only
    // active mode.
    src->radios[25544] = {radio("FM", false), radio("CW", true), radio("", true), radio("CW", true)};
    src->passes[7530] = pass(1000, false);
    src->amsat[25544] = "Heard";
    Fixture f(std::move(src));
    // The reminder and the new category are settled together; the category id exists only after
    // that, so the assignment needs a second settle.
    f.manager.toggleReminder(7530);
    f.manager.addCategory("LEO");
    f.settle();
    const QString leo = f.manager.snapshot().categories.value(0).id;
    f.manager.toggleAssignment(25544, leo);
    f.settle();

    const auto& items = f.store.items();
    QCOMPARE(ids(items), (QList<qint32>{25544, 33591, 7530}));  // catalogue order
    const SatelliteListItem& iss = items[0];
    QCOMPARE(iss.name, QString("ISS (ZARYA)"));
    QCOMPARE(iss.radios.size(), size_t(4));
    QCOMPARE(iss.modes, (QStringList{"CW", "FM", "SSTV"}));  // active radios, then the catalogue's
    QCOMPARE(iss.amsatStatus, std::optional<QString>("Heard"));
    QCOMPARE(iss.categoryIds, QSet<QString>{leo});
    // A pass was given only for 7530, not for 25544.
    QVERIFY(iss.isAmateur && iss.hasActiveRadio() && !iss.pass && !iss.reminderEnabled);
    const SatelliteListItem& ao7 = items[2];
    QVERIFY(ao7.pass && ao7.reminderEnabled && !ao7.isAmateur && !ao7.amsatStatus);
    QVERIFY(ao7.categoryIds.isEmpty() && ao7.radios.empty());
    // Only ISS carries a category.
    QCOMPARE(f.store.categorizedCount(), 1);
  }

  // The merge keeps each first occurrence, drops empty modes and compares case-sensitively.
  void mergeModesKeepsFirstOccurrences_data() {
    QTest::addColumn<QStringList>("active");
    QTest::addColumn<QStringList>("catalog");
    QTest::addColumn<QStringList>("merged");
    QTest::newRow("catalogue after radios") << QStringList{"CW"} << QStringList{"FM", "CW"} << QStringList{"CW", "FM"};
    QTest::newRow("empty and repeated") << QStringList{"FM", "", "FM"} << QStringList{"FM", "SSTV"}
                                        << QStringList{"FM", "SSTV"};
    QTest::newRow("case matters") << QStringList{"fm"} << QStringList{"FM"} << QStringList{"fm", "FM"};
    QTest::newRow("none") << QStringList{} << QStringList{} << QStringList{};
  }
  void mergeModesKeepsFirstOccurrences() {
    QFETCH(QStringList, active);
    QFETCH(QStringList, catalog);
    QFETCH(QStringList, merged);
    QCOMPARE(SatelliteStore::mergeModes(active, catalog), merged);
  }

  void filterSelectsRows_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<bool>("inPass");
    QTest::addColumn<bool>("upcoming");
    QTest::addColumn<bool>("amsat");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QList<qint32>>("visible");
    // Rows: ISS 25544 (FM, SSTV; in pass; AMSAT), AO-X 90002 (no mode; upcoming pass),
    // DEB X 90001 (no mode, no pass), Tianwang 255 99 ("TW-255"; CW).
    const QList<qint32> all{25544, 99, 90002, 90001};
    // With nothing set the order is the plain sort: ISS in pass, 99 with an active radio, 90002
    // with a pass, 90001 without.
    QTest::newRow("none") << "" << QStringList{} << false << false << false << false << all;
    // Tab and ideographic space are blanks too, so the query trims to nothing and the filter stays
    // inactive.
    QTest::newRow("blanks only") << " \t\u3000 " << QStringList{} << false << false << false << false << all;
    QTest::newRow("trimmed name") << "  iss \u3000" << QStringList{} << false << false << false << true
                                  << QList<qint32>{25544};
    // "255" is found in the number 25544 and in the name TW-255.
    QTest::newRow("number or name") << "255" << QStringList{} << false << false << false << true
                                    << QList<qint32>{25544, 99};
    // An empty string in the mode set selects rows without any mode.
    QTest::newRow("no mode") << "" << QStringList{""} << false << false << false << true << QList<qint32>{90002, 90001};
    QTest::newRow("FM or no mode") << "" << QStringList{"FM", ""} << false << false << false << true
                                   << QList<qint32>{25544, 90002, 90001};
    QTest::newRow("UNKNOWN is a label") << "" << QStringList{"UNKNOWN"} << false << false << false << true
                                        << QList<qint32>{};
    QTest::newRow("in pass") << "" << QStringList{} << true << false << false << true << QList<qint32>{25544};
    QTest::newRow("upcoming") << "" << QStringList{} << false << true << false << true << QList<qint32>{90002};
    // Switches combine: no row is both in pass and upcoming.
    QTest::newRow("both switches") << "" << QStringList{} << true << true << false << true << QList<qint32>{};
    QTest::newRow("amsat") << "" << QStringList{} << false << false << true << true << QList<qint32>{25544};
  }
  void filterSelectsRows() {
    QFETCH(QString, query);
    QFETCH(QStringList, modes);
    QFETCH(bool, inPass);
    QFETCH(bool, upcoming);
    QFETCH(bool, amsat);
    QFETCH(bool, active);
    QFETCH(QList<qint32>, visible);
    auto src = std::make_unique<FakeSource>();
    src->sats = {rec("DEB X", 90001), rec("TW-255", 99), rec("AO-X", 90002), rec("ISS (ZARYA)", 25544)};
    src->radios[99] = {radio("CW", true)};
    src->passes[25544] = pass(500, true);
    src->passes[90002] = pass(2000, false);
    src->amsat[25544] = "Heard";
    Fixture f(std::move(src));
    SatelliteFilter filter;
    filter.nameQuery = query;
    // Filter modes are a set, so their order in the data row does not matter.
    filter.modes = QSet<QString>(modes.begin(), modes.end());
    filter.onlyInPass = inPass;
    filter.onlyUpcoming = upcoming;
    filter.onlyAmsat = amsat;
    f.store.setFilter(filter);
    // The filter counts as active only when it narrows something; a blank query does not.
    QCOMPARE(f.store.filter().isActive(), active);
    QCOMPARE(ids(f.store.visibleItems()), visible);
    QCOMPARE(f.store.visibleRows()->rowCount(), int(visible.size()));
  }

  // Each pair differs first in the named criterion; the first row must come first.
  void sortOrdersByEachCriterionInTurn() {
    auto src = std::make_unique<FakeSource>();
    // Numbers run opposite to the names, and each later criterion is set on rows the earlier ones
    // tie: 4 has the category, 2 is in pass, 3 has an active radio, 6 rises before 5 (3000 against
    // 9000), and 1 has no pass.
    src->sats = {rec("E", 6), rec("D", 5), rec("C", 4), rec("B", 3), rec("A", 2), rec("F", 1)};
    src->passes[2] = pass(1000, true);   // in pass
    src->passes[5] = pass(9000, false);  // later AOS
    src->passes[6] = pass(3000, false);
    src->radios[3] = {radio("FM", true)};
    Fixture f(std::move(src));
    f.manager.addCategory("K");
    f.settle();
    f.manager.toggleAssignment(4, f.manager.snapshot().categories[0].id);
    f.settle();
    // Category, in pass, active radio, AOS (no pass last), number.
    QCOMPARE(ids(f.store.visibleItems()), (QList<qint32>{4, 2, 3, 6, 5, 1}));
  }

  void keywordTiersComeFirst() {
    auto src = std::make_unique<FakeSource>();
    // XISSY holds "iss" only mid-word, ISS DEB starts with it, ISS (ZARYA) has it right before
    // "(", and MY ISS has it as a later word.
    src->sats = {rec("XISSY", 1), rec("ISS DEB", 2), rec("ISS (ZARYA)", 3), rec("MY ISS", 4)};
    src->passes[1] = pass(1000, true);
    Fixture f(std::move(src));
    SatelliteFilter filter;
    filter.nameQuery = "iss";
    f.store.setFilter(filter);
    // Tier 1 (before "("), 2 (prefix), 3 (word), 4 (anywhere); the pass of 1 does not lift it.
    QCOMPARE(ids(f.store.visibleItems()), (QList<qint32>{3, 2, 4, 1}));
    // A whole number matches no name tier: the other criteria alone decide.
    filter.nameQuery = "1";
    f.store.setFilter(filter);
    // None of the names contains "1", so only row 1 is left, matched by its number.
    QCOMPARE(ids(f.store.visibleItems()), (QList<qint32>{1}));
  }

  void sourcesRebuildOnce80msAfterTheLastChange() {
    Fixture f;
    // The spy is attached before settling so it catches the binding's rebuild.
    QSignalSpy spy(&f.store, &SatelliteStore::itemsChanged);
    f.settle();  // the binding's own second build
    QCOMPARE(spy.count(), 1);
    spy.clear();
    // Editing the data emits nothing; the store sees it only through sourceChanged.
    f.source->sats = {rec("A", 1)};
    // Times are lower bounds only: a busy machine may stretch the waits, never shorten them.
    QElapsedTimer clock;
    clock.start();
    QList<qint64> builtAt;
    connect(&f.store, &SatelliteStore::itemsChanged, this, [&] { builtAt << clock.elapsed(); });
    qint64 lastSignal = 0, longestGap = 0;
    // Five changes 30 ms apart span about 120 ms, each inside the 80 ms wait of the one before.
    for (int i = 0; i < 5; ++i) {
      if (i > 0) longestGap = std::max(longestGap, clock.elapsed() - lastSignal);
      lastSignal = clock.elapsed();
      f.store.sourceChanged();
      QTest::qWait(30);
    }
    // Waits for the build, then a while longer to catch any second one.
    QTRY_VERIFY(!builtAt.isEmpty());
    QTest::qWait(SatelliteStore::DEBOUNCE_MS + 40);
    // The build can come no sooner than 80 ms after the last change.
    QVERIFY(builtAt.last() >= lastSignal + SatelliteStore::DEBOUNCE_MS);
    // Each change restarted the wait: one build, unless a stretched wait ended a quiet period.
    if (longestGap < SatelliteStore::DEBOUNCE_MS) QCOMPARE(builtAt.size(), 1);
    QCOMPARE(f.store.items().size(), 1);
    // A second binding changes nothing.
    auto other = std::make_unique<FakeSource>();
    other->sats = {rec("B", 2), rec("C", 3)};
    f.store.bindSource(std::move(other));
    // The first source stays bound, so a forced rebuild still shows its single row.
    f.store.rebuild();
    QCOMPARE(ids(f.store.items()), QList<qint32>{1});
  }

  void deletedCategoriesLeaveTheFilter() {
    Fixture f;
    f.manager.addCategory("A");
    f.manager.addCategory("B");
    f.settle();
    // sortedCategories gives a stable order for picking the two ids.
    const auto cats = f.manager.snapshot().sortedCategories();
    SatelliteFilter filter;
    filter.categoryIds = {cats[0].id, cats[1].id};
    f.store.setFilter(filter);
    QVERIFY(f.store.filter().isActive());
    QCOMPARE(f.store.categoryFilterChips().size(), 2);
    // Removing a category prunes its id from the filter once the change settles.
    f.manager.removeCategory(cats[0].id);
    f.settle();
    QCOMPARE(f.store.filter().categoryIds, QSet<QString>{cats[1].id});
    f.manager.removeCategory(cats[1].id);
    f.settle();
    // With both ids gone and nothing else set, the filter turns inactive.
    QVERIFY(!f.store.filter().isActive());
  }

  void categoryFilterActions() {
    Fixture f;
    SatelliteFilter filter;
    // Neither id names a category: the fixture's manager has none.
    filter.categoryIds = {"gone", "b"};
    filter.onlyAmsat = true;
    f.store.setFilter(filter);
    // A filtered id without a category shows as itself.
    const QVariantList chips = f.store.categoryFilterChips();
    QCOMPARE(chips.size(), 2);
    QCOMPARE(chips[0].toMap()["title"], chips[0].toMap()["id"]);
    // filterOnlyByCategory replaces the whole category set with the single id.
    f.store.filterOnlyByCategory("c");
    QCOMPARE(f.store.filter().categoryIds, QSet<QString>{"c"});
    QVERIFY(f.store.filter().onlyAmsat);  // the rest of the filter stays
    f.store.removeCategoryFromFilter("c");
    QVERIFY(f.store.filterCategoryIds().isEmpty());
    f.store.filterOnlyByCategory("d");
    f.store.clearCategoryFilter();
    QVERIFY(f.store.filter().categoryIds.isEmpty());
    f.store.setNameQuery("  ");
    QCOMPARE(f.store.nameQuery(), QString("  "));  // kept as typed
  }

  void rowModelGivesTheCardItsTexts() {
    auto src = std::make_unique<FakeSource>();
    src->sats = {rec("AO-7", 7531)};
    Transmitter inv = radio("USB", true);
    inv.inverted = true;
    inv.name = "Mode B";
    inv.downlinkHz = 145'800'000;
    // Six radios: the first inverted and named, one inactive FM, four more active; five active
    // modes in all.
    src->radios[7531] = {
        inv, radio("FM", false), radio("CW", true), radio("SSTV", true), radio("BPSK", true), radio("LSB", true)};
    src->passes[7531] = pass(1000, true);
    src->amsat[7531] = "Telemetry Only";
    Fixture f(std::move(src));
    // Added in reverse name order, yet the chips below come out a, b, c.
    for (const char* n : {"d", "c", "b", "a"}) f.manager.addCategory(n);
    f.settle();
    for (const auto& c : f.manager.snapshot().categories) f.manager.toggleAssignment(7531, c.id);
    f.settle();
    QAbstractListModel* rows = f.store.visibleRows();
    const QModelIndex i = rows->index(0);
    // Looks up each role by its name in roleNames, so the test does not depend on role numbers.
    const auto role = [&](const char* name) { return rows->data(i, rows->roleNames().key(name)); };
    // The number is zero-padded to five digits.
    QCOMPARE(role("noradText").toString(), QString("#07531"));
    QCOMPARE(role("elevationText").toString(), QString("45°"));
    QVERIFY(role("inPass").toBool());
    QCOMPARE(role("modeChips").toStringList(), (QStringList{"USB", "CW", "SSTV", "BPSK"}));  // of five
    // Three chips are shown; the fourth category becomes the "+1" overflow.
    QCOMPARE(role("categoryChips").toStringList(), (QStringList{"a", "b", "c"}));
    QCOMPARE(role("categoryOverflow").toString(), QString("+1"));
    QVERIFY(role("categorised").toBool());
    // "Telemetry Only" does not count as heard.
    QVERIFY(!role("amsatHeard").toBool());
    QCOMPARE(role("radioCount").toInt(), 6);
    QCOMPARE(role("activeRadioCount").toInt(), 5);
    const QVariantMap first = role("radios").toList()[0].toMap();
    // Inverted radios get an "INV: " prefix; the frequency shows the downlink in MHz to three
    // decimals, followed by the mode.
    QCOMPARE(first["title"].toString(), QString("INV: Mode B"));
    QCOMPARE(first["frequencyText"].toString(), QString("RX 145.800 MHz  USB"));
    // The second radio has no name, so it takes the untitled text.
    QCOMPARE(role("radios").toList()[1].toMap()["title"].toString(), QString("未命名转发器"));
  }
};

QTEST_GUILESS_MAIN(SatelliteStoreTest)
#include "satellite_store_test.moc"
