// The list store at full catalogue size: 12 000 element sets, 300 passes, 1 500 satellites
// with transmitters, 50 categories. Measures one rebuild (join, prune, visible rows) and one
// read of the visible rows with the keyword "iss". Measured, never asserted on time
// (targets: 20 ms a rebuild, 10 ms a read); run with -iterations N for steadier figures.
#include <QtTest>

#include "app/satellite/satellite_category_manager.h"
#include "app/satellite/satellite_store.h"
#include "core/facade/velkor_api.h"
#include "test_support.h"

using namespace velkor::app;
using velkor::data::satellite::tle::TleRecord;
using velkor::facade::PassSnapshot;
using velkor::shared::Transmitter;

namespace {

// Sizes of the catalogue; the store ends with RECORDS + 1 items because the ISS record is appended
// after the generated ones.
constexpr int RECORDS = 12000;
constexpr int PASSES = 300;
constexpr int WITH_TRANSMITTERS = 1500;
constexpr int CATEGORIES = 50;

// Looks AMSAT reports up the way the tracker does: the report name of the number, then the
// report of that name.
struct CatalogueSource : SatelliteListSource {
  std::vector<TleRecord> sats, amateur;
  QHash<qint32, std::vector<Transmitter>> radios;
  QHash<qint32, PassSnapshot> passes;
  // Keyed by report name rather than by number; only the name the facade gives for 25544 has a
  // report, so every other number yields no status.
  QHash<QString, QString> reports;

  CatalogueSource() {
    const char* line1 = "1 25544U 98067A   24001.50000000  .00016717  00000-0  10270-3 0  9005";
    const char* line2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391 12345";
    for (int i = 0; i < RECORDS; ++i) {
      // Numbers run 1000, 1004, 1008 and so on, leaving gaps between generated satellites.
      const qint32 norad = 1000 + i * 4;
      // Every 97th index (0, 97, …, 11 931) gets an "ISS DEB" name, 124 in all; the rest alternate
      // COSMOS and STARLINK names, none of which contain "iss".
      const std::string name =
          i % 97 == 0 ? "ISS DEB " + std::to_string(i) : (i % 3 ? "STARLINK-" : "COSMOS ") + std::to_string(norad);
      sats.push_back({name, norad, line1, line2});
      // The first 300 records double as the amateur group.
      if (i < 300) amateur.push_back(sats.back());
      if (i < WITH_TRANSMITTERS) {
        // Each of the first 1 500 satellites gets three radios on 435.000, 435.001 and 435.002
        // MHz; the third is inactive, so two count as active.
        for (int t = 0; t < 3; ++t) {
          Transmitter tx;
          tx.norad = norad;
          tx.name = "Mode " + std::to_string(t);
          tx.mode = t == 0 ? "FM" : (t == 1 ? "CW" : "BPSK");
          tx.downlinkHz = 435'000'000 + t * 1000;
          tx.status = t == 2 ? "inactive" : "active";
          radios[norad].push_back(tx);
        }
      }
      if (i < PASSES) {
        PassSnapshot p;
        // Passes start one minute apart and last ten minutes; every tenth is current, 30 of the
        // 300.
        p.aosMs = 1'700'000'000'000 + i * 60'000;
        p.losMs = p.aosMs + 600'000;
        p.isCurrentlyVisible = i % 10 == 0;
        passes.insert(norad, p);
      }
    }
    // Appended after the loop, so it is the last catalogue row, and its report name is the only
    // one the lookup finds.
    sats.push_back({"ISS (ZARYA)", 25544, line1, line2});
    reports.insert(QString::fromStdString(velkor::facade::VelkorApi::amsatStatusName(25544)), "Heard");
  }
  const std::vector<TleRecord>& satellites() const override { return sats; }
  const std::vector<TleRecord>& amateurSatellites() const override { return amateur; }
  const QHash<qint32, std::vector<Transmitter>>& transmittersByNorad() const override { return radios; }
  QHash<qint32, PassSnapshot> passByNorad() const override { return passes; }
  std::optional<QString> amsatStatus(qint32 norad) const override {
    const QString name = QString::fromStdString(velkor::facade::VelkorApi::amsatStatusName(norad));
    if (name.isEmpty() || !reports.contains(name)) return std::nullopt;
    return reports.value(name);
  }
};

}  // namespace

class SatelliteStoreBenchTest : public QObject {
  Q_OBJECT

  velkor::test::FreshSettings settings_;
  std::unique_ptr<SatelliteCategoryManager> manager_;
  std::unique_ptr<SatelliteStore> store_;

 private slots:
  void initTestCase() {
    velkor::test::enterTestMode();
    manager_ = std::make_unique<SatelliteCategoryManager>(*settings_.defaults);
    for (int c = 0; c < CATEGORIES; ++c) manager_->addCategory(QString("分类 %1").arg(c));
    // Lets the category edits publish before the snapshot is read for their ids.
    QCoreApplication::processEvents();
    const auto cats = manager_->snapshot().categories;
    // Numbers 1000 + 16i hit every fourth generated satellite, up to 7 384; the 400 assignments
    // rotate through the 50 categories, eight satellites each, which is why 400 rows count as
    // categorized.
    for (int i = 0; i < 400; ++i) manager_->toggleAssignment(1000 + i * 16, cats[i % CATEGORIES].id);
    // Reminders go on the first 100 generated numbers.
    for (int i = 0; i < 100; ++i) manager_->toggleReminder(1000 + i * 4);
    QCoreApplication::processEvents();
    store_ = std::make_unique<SatelliteStore>(*manager_);
    // The binding builds the rows at once, so the counts below are read without waiting.
    store_->bindSource(std::make_unique<CatalogueSource>());
    QCOMPARE(store_->items().size(), RECORDS + 1);
    QCOMPARE(store_->categorizedCount(), 400);
  }

  void rebuild() {
    // QBENCHMARK repeats the body and reports the time per pass; rebuild runs synchronously, so
    // each pass is one full join, prune and visible-row computation.
    QBENCHMARK { store_->rebuild(); }
  }

  void visibleRowsWithKeyword() {
    SatelliteFilter filter;
    filter.nameQuery = "iss";
    store_->setFilter(filter);
    QList<SatelliteListItem> rows;
    // Only the read is timed; the filter was set before the benchmark.
    QBENCHMARK { rows = store_->visibleItems(); }
    // ISS (ZARYA) leads because the keyword ends right before "(" in its name; the expected size
    // is the 124 "ISS DEB" rows plus ISS itself, which RECORDS / 97 + 2 = 123 + 2 gives.
    QCOMPARE(rows.first().id(), 25544);
    QCOMPARE(rows.size(), RECORDS / 97 + 2);
  }
};

QTEST_GUILESS_MAIN(SatelliteStoreBenchTest)
#include "satellite_store_bench_test.moc"
