// The category manager over a settings file of its own: the favourites migration, edits
// stored at once and published one turn later, the decoder's reading rules, edits from
// several threads, and unreadable stored text kept aside.
#include "app/satellite/satellite_category_manager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "test_support.h"

using namespace velkor::app;
using Manager = SatelliteCategoryManager;

namespace {

// Short builders for the sets that snapshot fields are compared with.
QSet<qint32> set(std::initializer_list<qint32> v) { return QSet<qint32>(v); }
QSet<QString> ids(std::initializer_list<QString> v) { return QSet<QString>(v); }

// One event pass is enough to run the queued publish step that each edit schedules.
void settle() { QCoreApplication::processEvents(); }

}  // namespace

class SatelliteCategoryManagerTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { velkor::test::enterTestMode(); }

  void freshInstallationStoresOnlyTheMigrationFlag() {
    velkor::test::FreshSettings s;
    Manager m(*s.defaults);
    // The migration flag is written even with no favourites to move, and no configuration text is
    // stored.
    QCOMPARE(s.defaults->boolValue(Manager::MIGRATED_KEY), std::optional<bool>(true));
    QVERIFY(!s.defaults->contains(Manager::CONFIG_KEY));
    QCOMPARE(m.snapshot(), Manager::Snapshot{});
    QCOMPARE(m.categoryCount(), 0);
    QVERIFY(m.unreadableNotice().isEmpty());
  }

  void favouritesBecomeStarredAndFlaggedOnce() {
    velkor::test::FreshSettings s;
    // The favourites list holds a duplicate, a zero and a negative number.
    s.defaults->setValue(Manager::FAVORITES_KEY, QJsonArray{43017, 25544, 25544, 0, -3});
    {
      Manager m(*s.defaults);
      const auto& snap = m.snapshot();
      // Only the distinct positive numbers become reminder flags and starred members.
      QCOMPARE(snap.reminderFlags, set({25544, 43017}));
      QCOMPARE(snap.categories.size(), 1);
      QCOMPARE(snap.categories[0].id, QString("builtin:starred"));
      QCOMPARE(snap.categories[0].name, QString("我的关注"));
      QVERIFY(snap.categories[0].isBuiltin);
      QCOMPARE(snap.categoryIdsOf(25544), ids({"builtin:starred"}));
      QCOMPARE(snap.categoryIdsOf(43017), ids({"builtin:starred"}));
      QCOMPARE(snap.membership.size(), 2);
      // What is stored equals the manager's own configJson text.
      QCOMPARE(s.defaults->stringValue(Manager::CONFIG_KEY), std::optional<QString>(m.configJson()));
    }
    // Changed favourites are not migrated a second time.
    s.defaults->setValue(Manager::FAVORITES_KEY, QJsonArray{7530});
    Manager again(*s.defaults);
    QCOMPARE(again.snapshot().reminderFlags, set({25544, 43017}));
    QVERIFY(!again.snapshot().membership.contains(7530));
  }

  void favouritesOfOnlyZeroGiveAnEmptyStarredCategory() {
    velkor::test::FreshSettings s;
    // A list holding only zero still creates the starred category and stores the configuration,
    // but adds no member.
    s.defaults->setValue(Manager::FAVORITES_KEY, QJsonArray{0});
    Manager m(*s.defaults);
    QCOMPARE(m.snapshot().categories.size(), 1);
    QCOMPARE(m.satelliteCount("builtin:starred"), 0);
    QVERIFY(s.defaults->contains(Manager::CONFIG_KEY));
  }

  void favouritesThatAreNotIntegersAreNoFavourites() {
    velkor::test::FreshSettings s;
    // One non-integer entry makes the whole list count as no favourites, yet the flag is still set
    // so the list is never read again.
    s.defaults->setValue(Manager::FAVORITES_KEY, QJsonArray{25544, "x"});
    Manager m(*s.defaults);
    QCOMPARE(m.snapshot(), Manager::Snapshot{});
    QCOMPARE(s.defaults->boolValue(Manager::MIGRATED_KEY), std::optional<bool>(true));
  }

  // A favourite that the stored configuration already flags or stars keeps both.
  void migrationSetsFlagsThatAreAlreadySet() {
    // The stored configuration already stars and flags 25544; migration adds 7530 to both without
    // a second starred category.
    velkor::test::FreshSettings s;
    s.defaults->setString(Manager::CONFIG_KEY,
                          R"({"categories":[{"id":"builtin:starred","name":"我的关注","sortOrder":0}],)"
                          R"("membership":{"25544":["builtin:starred"]},"reminderFlags":[25544]})");
    s.defaults->setValue(Manager::FAVORITES_KEY, QJsonArray{25544, 7530});
    Manager m(*s.defaults);
    QCOMPARE(m.snapshot().reminderFlags, set({25544, 7530}));
    QCOMPARE(m.snapshot().categoryIdsOf(25544), ids({"builtin:starred"}));
    QCOMPARE(m.snapshot().categoryIdsOf(7530), ids({"builtin:starred"}));
    QCOMPARE(m.snapshot().categories.size(), 1);
  }

  void editsPublishOneTurnLater() {
    velkor::test::FreshSettings s;
    Manager m(*s.defaults);
    QSignalSpy spy(&m, &Manager::snapshotChanged);
    // The edit is written to the settings at once; the snapshot and signal only change after the
    // next event pass.
    m.toggleReminder(25544);
    QVERIFY(m.snapshot().reminderFlags.isEmpty());                             // still the previous snapshot
    QVERIFY(s.defaults->stringValue(Manager::CONFIG_KEY)->contains("25544"));  // but stored
    settle();
    QCOMPARE(m.snapshot().reminderFlags, set({25544}));
    QCOMPARE(spy.count(), 1);

    // Two additions in one turn; the name's surrounding blanks are trimmed and sortOrder counts up
    // from 0, so the second gets 1.
    m.addCategory("  QO-100  ");
    m.addCategory("LEO");
    settle();
    const auto sorted = m.snapshot().sortedCategories();
    QCOMPARE(sorted.size(), 2);
    QCOMPARE(sorted[0].name, QString("QO-100"));  // trimmed by the core
    QCOMPARE(sorted[1].sortOrder, 1);
    QVERIFY(!sorted[0].isBuiltin);
    const QString id = sorted[0].id;

    m.toggleAssignment(25544, id);
    m.renameCategory(id, "GEO");
    settle();
    QVERIFY(m.isMember(25544, id));
    QCOMPARE(*m.snapshot().nameOf(id), QString("GEO"));
    QCOMPARE(m.satelliteCount(id), 1);
    // Membership and reminders are independent.
    m.toggleAssignment(25544, id);
    m.removeCategory(sorted[1].id);
    settle();
    QVERIFY(!m.isMember(25544, id));
    QVERIFY(m.hasReminder(25544));
    QCOMPARE(m.categoryCount(), 1);
    // Seven accepted edits, seven signals: one reminder toggle, two additions, two assignment
    // toggles, one rename and one removal, even where several land in one turn.
    QCOMPARE(spy.count(), 7);
    // The manager's text is what the next manager reads.
    Manager next(*s.defaults);
    // A new manager over the same settings reads back an equal snapshot.
    QCOMPARE(next.snapshot(), m.snapshot());
  }

  void refusedEditsOverCanonicalTextStoreAndPublishNothing() {
    velkor::test::FreshSettings s;
    s.defaults->setValue(Manager::FAVORITES_KEY, QJsonArray{25544});
    Manager m(*s.defaults);
    const QString before = m.configJson();
    QSignalSpy spy(&m, &Manager::snapshotChanged);
    // Removing the built-in category, renaming it to blanks and adding a blank name are all
    // refused.
    m.removeCategory("builtin:starred");
    m.renameCategory("builtin:starred", "   ");
    m.addCategory(" ");
    settle();
    QCOMPARE(spy.count(), 0);
    // The text is compared with the one before, so a refused edit does not rewrite the stored
    // configuration.
    QCOMPARE(m.configJson(), before);
    // Built-in categories take a new name like any other.
    m.renameCategory("builtin:starred", "关注");
    settle();
    QCOMPARE(*m.snapshot().nameOf("builtin:starred"), QString("关注"));
  }

  void decodeReadsOnlyWellShapedMembers_data() {
    QTest::addColumn<QString>("text");
    // Each expected category is written as id, name and sortOrder joined by bars.
    QTest::addColumn<QStringList>("categories");  // "id|name|sortOrder"
    QTest::addColumn<QList<qint32>>("members");
    QTest::addColumn<QList<qint32>>("flags");
    QTest::newRow("empty text") << "" << QStringList{} << QList<qint32>{} << QList<qint32>{};
    QTest::newRow("empty object") << "{}" << QStringList{} << QList<qint32>{} << QList<qint32>{};
    QTest::newRow("not an object") << "[1]" << QStringList{} << QList<qint32>{} << QList<qint32>{};
    QTest::newRow("broken") << "{\"categories\":[" << QStringList{} << QList<qint32>{} << QList<qint32>{};
    // Entries with no id or an empty id are dropped; a name that is not text becomes empty, and a
    // fractional sortOrder becomes 0, while -2 is kept.
    QTest::newRow("category fields")
        << R"({"categories":[{"id":""},{"name":"x"},{"id":"a"},{"id":"b","name":3,"sortOrder":2.5},)"
           R"({"id":"c","name":"C","sortOrder":-2}]})"
        << QStringList{"a||0", "b||0", "c|C|-2"} << QList<qint32>{} << QList<qint32>{};
    // One element that is not an object discards the whole category list.
    QTest::newRow("a non-object category drops all")
        << R"({"categories":[{"id":"a"},1]})" << QStringList{} << QList<qint32>{} << QList<qint32>{};
    QTest::newRow("membership keys")
        << R"({"membership":{"007":["a"],"+5":["a"],"-3":["a"],"0":["a"],"abc":["a"],"99999999999":["a"]}})"
        << QStringList{} << QList<qint32>{5, 7} << QList<qint32>{};
    QTest::newRow("a membership value that is a number drops all")
        << R"({"membership":{"7":["a"],"8":1}})" << QStringList{} << QList<qint32>{} << QList<qint32>{};
    QTest::newRow("flags") << R"({"reminderFlags":[3,0,-1,7,4294967297]})" << QStringList{} << QList<qint32>{}
                           << QList<qint32>{3, 7};
    QTest::newRow("a flag that is a string drops all")
        << R"({"reminderFlags":[3,"7"]})" << QStringList{} << QList<qint32>{} << QList<qint32>{};
  }

  void decodeReadsOnlyWellShapedMembers() {
    QFETCH(QString, text);
    QFETCH(QStringList, categories);
    QFETCH(QList<qint32>, members);
    QFETCH(QList<qint32>, flags);
    const Manager::Snapshot s = Manager::decode(text);
    QStringList got;
    for (const auto& c : s.categories) got << QString("%1|%2|%3").arg(c.id, c.name).arg(c.sortOrder);
    QCOMPARE(got, categories);
    QList<qint32> gotMembers = s.membership.keys();
    // Membership keys come from a hash in no set order, so they are sorted before the comparison.
    std::sort(gotMembers.begin(), gotMembers.end());
    QCOMPARE(gotMembers, members);
    QCOMPARE(s.reminderFlags, QSet<qint32>(flags.begin(), flags.end()));
  }

  void sortedCategoriesIsStableOnSortOrder() {
    const auto s = Manager::decode(
        R"({"categories":[{"id":"A","sortOrder":1},{"id":"B","sortOrder":0},{"id":"C","sortOrder":1}]})");
    QStringList order;
    for (const auto& c : s.sortedCategories()) order << c.id;
    QCOMPARE(order, (QStringList{"B", "A", "C"}));
  }

  void unreadableTextIsKeptAsideBeforeAnEditReplacesIt_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("unreadable");
    QTest::newRow("truncated") << R"({"categories":[{"id":"a","name":"A")" << true;
    QTest::newRow("array") << "[]" << true;
    QTest::newRow("categories not an array") << R"({"categories":{"id":"a"}})" << true;
    QTest::newRow("flags with a string") << R"({"reminderFlags":["25544"]})" << true;
    // Blank text and well-shaped text are not unreadable, so nothing is kept aside for them.
    QTest::newRow("blank") << "   " << false;
    QTest::newRow("readable") << R"({"categories":[],"membership":{},"reminderFlags":[1]})" << false;
  }

  void unreadableTextIsKeptAsideBeforeAnEditReplacesIt() {
    QFETCH(QString, stored);
    QFETCH(bool, unreadable);
    velkor::test::FreshSettings s;
    s.defaults->setString(Manager::CONFIG_KEY, stored);
    // The favourites make the constructor's migration an edit too, before the addition below.
    s.defaults->setValue(Manager::FAVORITES_KEY, QJsonArray{25544});  // the migration edits too
    Manager m(*s.defaults);
    QCOMPARE(Manager::isUnreadable(stored), unreadable);
    QCOMPARE(!m.unreadableNotice().isEmpty(), unreadable);
    m.addCategory("new");
    settle();
    QVERIFY(s.defaults->stringValue(Manager::CONFIG_KEY) != stored);
    // The old text goes to the backup key only when it was unreadable.
    QCOMPARE(s.defaults->stringValue(Manager::BACKUP_KEY), unreadable ? std::optional<QString>(stored) : std::nullopt);
  }

  // Settings files as found on disk: a value of another JSON type, a line cut short, an
  // unquoted value that the settings split into a list. Each is kept as it was stored
  // before the migration and the first edit replace it.
  void storedValuesOfAnyFormAreKeptAside_data() {
    QTest::addColumn<QString>("fixture");
    QTest::newRow("JSON object, not a text") << "category_config_object.ini";
    QTest::newRow("cut mid-line") << "category_config_cut.ini";
    QTest::newRow("unquoted, read as a list") << "category_config_list.ini";
  }
  void storedValuesOfAnyFormAreKeptAside() {
    QFETCH(QString, fixture);
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    // Copies a fixture settings file so each row starts from the stored form on disk.
    QVERIFY(velkor::test::copySettingsFixture(fixture, path));
    // The raw value is read through QSettings so it can be compared whatever type it has.
    const QVariant original = QSettings(path, QSettings::IniFormat).value(Manager::CONFIG_KEY);
    QVERIFY(original.isValid());
    {
      UserDefaults defaults(path);
      Manager m(defaults);
      QVERIFY(!m.unreadableNotice().isEmpty());
      m.addCategory("new");
      settle();
      QCOMPARE(m.snapshot().categories.size(), fixture == "category_config_list.ini" ? 1 : 2);
    }
    QSettings after(path, QSettings::IniFormat);
    // The backup is compared as a QVariant, so it must keep the stored value's own type and not a
    // text made from it.
    QCOMPARE(after.value(Manager::BACKUP_KEY), original);
    QVERIFY(after.value(Manager::CONFIG_KEY) != original);
    if (fixture == "category_config_object.ini") {
      // "Mine" survives in the backup, which still reads as the object it was.
      UserDefaults again(path);
      const auto backup = again.value(Manager::BACKUP_KEY);
      // The backup is still read by UserDefaults as a JSON object.
      QVERIFY(backup && backup->isObject());
      QCOMPARE(backup->toObject()["categories"].toArray()[0].toObject()["name"].toString(), QString("Mine"));
    }
  }

  void editsFromSeveralThreadsAllLand() {
    velkor::test::FreshSettings s;
    Manager m(*s.defaults);
    // Each thread toggles 25 numbers of its own, t*1000+i, so no number is toggled twice.
    constexpr int THREADS = 4, PER_THREAD = 25;
    QList<QThread*> threads;
    for (int t = 0; t < THREADS; ++t) {
      threads << QThread::create([&m, t] {
        for (int i = 1; i <= PER_THREAD; ++i) m.toggleReminder(t * 1000 + i);
      });
      threads.last()->start();
    }
    for (QThread* t : threads) {
      t->wait();
      delete t;
    }
    settle();
    // All 100 toggles landed, and the published snapshot equals what decode reads from the stored
    // text.
    QCOMPARE(m.snapshot().reminderFlags.size(), THREADS * PER_THREAD);
    QCOMPARE(m.snapshot(), Manager::decode(*s.defaults->stringValue(Manager::CONFIG_KEY)));
  }

  void aManagerGoneBeforeThePublishStepKeepsTheStoredText() {
    velkor::test::FreshSettings s;
    {
      // The manager is deleted before its queued publish step can run.
      auto* m = new Manager(*s.defaults);
      m->toggleReminder(25544);
      delete m;
    }
    settle();
    // The edit was stored before the deletion, so the settings still flag 25544.
    QCOMPARE(Manager::decode(*s.defaults->stringValue(Manager::CONFIG_KEY)).reminderFlags, set({25544}));
  }
};

// Runs without a GUI application object.
QTEST_GUILESS_MAIN(SatelliteCategoryManagerTest)
#include "satellite_category_manager_test.moc"
