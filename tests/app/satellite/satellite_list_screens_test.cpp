// The list, filter, category management and assignment screens, loaded offscreen over the
// shared list store (bound to a fixed set of rows) and category manager: no QML warning,
// and the controls act as the screens promise. The view-state objects are checked directly
// where that is clearer. Saves a picture of the list next to the test binary.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include "app/platform/location_provider.h"
#include "app/satellite/satellite_category_manager.h"
#include "app/satellite/satellite_screens.h"
#include "app/satellite/satellite_store.h"
#include "app/satellite/tracker_model.h"
#include "app/shell/app_root.h"
#include "app/shell/app_setup.h"
#include "app/shell/route_destination.h"
#include "app_fixture.h"
#include "test_support.h"

using namespace velkor::app;
using velkor::data::satellite::tle::TleRecord;

namespace {

struct Rows : SatelliteListSource {
  std::vector<TleRecord> sats{{"ISS (ZARYA)", 25544, "1", "2"}, {"AO-7", 7530, "1", "2"}, {"DEB", 90001, "1", "2"}};
  std::vector<TleRecord> amateur{{"ISS (ZARYA)", 25544, "1", "2"}};
  QHash<qint32, std::vector<velkor::shared::Transmitter>> radios;
  const std::vector<TleRecord>& satellites() const override { return sats; }
  const std::vector<TleRecord>& amateurSatellites() const override { return amateur; }
  const QHash<qint32, std::vector<velkor::shared::Transmitter>>& transmittersByNorad() const override { return radios; }
  QHash<qint32, velkor::facade::PassSnapshot> passByNorad() const override {
    velkor::facade::PassSnapshot p;
    p.aosMs = 1'700'000'000'000;
    p.losMs = p.aosMs + 600'000;
    p.maxElevationDeg = 44.5;
    p.isCurrentlyVisible = true;
    return {{25544, p}};
  }
  std::optional<QString> amsatStatus(qint32 n) const override {
    return n == 25544 ? std::optional<QString>("Heard") : std::nullopt;
  }
};

void settle() {
  QCoreApplication::processEvents();
  QTRY_VERIFY(!SatelliteStore::shared().isRebuildPending());
}

}  // namespace

class SatelliteListScreensTest : public QObject {
  Q_OBJECT

  velkor::test::AppFixture app_;
  QQmlEngine* engine_ = nullptr;
  QQuickWindow* window_ = nullptr;
  Rows* rows_ = nullptr;  // owned by the store

  SatelliteStore& store() { return SatelliteStore::shared(); }
  SatelliteCategoryManager& manager() { return SatelliteCategoryManager::shared(); }

  // Opens the route's screen in the window; the caller deletes it.
  QQuickItem* open(const Route& route) {
    const Destination d = app_.resolve(route);
    [&] { QVERIFY(!d.placeholder); }();
    QQmlComponent component(engine_, d.url);
    QObject* screen = component.createWithInitialProperties(d.properties);
    [&] { QVERIFY2(screen, qPrintable(component.errorString())); }();
    auto* item = qobject_cast<QQuickItem*>(screen);
    item->setParentItem(window_->contentItem());
    item->setSize(window_->size());
    QCoreApplication::processEvents();
    return item;
  }
  template <class T = QQuickItem>
  T* find(QObject* root, const char* name) {
    return root->findChild<T*>(name);
  }
  void click(QObject* control) {
    QVERIFY(control);
    QVERIFY(QMetaObject::invokeMethod(control, "clicked"));
  }
 private slots:
  void initTestCase() {
    app_.start();
    // Category text from some earlier version that no longer reads.
    UserDefaults::standard().setString(SatelliteCategoryManager::CONFIG_KEY, "{\"categories\":[{\"id\":");
    auto rows = std::make_unique<Rows>();
    rows_ = rows.get();
    store().bindSource(std::move(rows));
    engine_ = new QQmlEngine(this);
    window_ = new QQuickWindow();
    window_->resize(400, 860);
  }
  void cleanupTestCase() { delete window_; }
  void init() { store().setFilter({}); }

  void listScreenShowsCardsAndEditsTheFilter() {
    std::unique_ptr<QQuickItem> page(open(Route::plain(Route::SatelliteManagement)));
    app_.expectNoWarnings();
    auto* list = find(page.get(), "satelliteList");
    QVERIFY(list);
    QTRY_COMPARE(list->property("count").toInt(), 3);
    auto* empty = find(page.get(), "emptyText");
    QVERIFY(!empty->isVisible());

    // Search: blanks show the clear button but are no filter.
    auto* field = find(page.get(), "searchField");
    field->setProperty("text", "  ");
    QMetaObject::invokeMethod(field, "textEdited");
    QCOMPARE(store().nameQuery(), QString("  "));
    QVERIFY(find(page.get(), "clearSearch")->isVisible());
    QCOMPARE(list->property("count").toInt(), 3);
    store().setNameQuery("zzz");
    QCoreApplication::processEvents();
    QCOMPARE(list->property("count").toInt(), 0);
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->property("text").toString(), QString("没有符合筛选条件的卫星"));
    click(find(page.get(), "clearSearch"));
    QCOMPARE(store().nameQuery(), QString());
    QTRY_COMPARE(list->property("count").toInt(), 3);

    // The in-pass card: first, with its badges; the reminder button flips the flag.
    window_->show();
    // Cards are made again whenever the rows are rebuilt: look the first one up each time.
    const auto firstCard = [list] {
      QQuickItem* card = nullptr;
      QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, card), Q_ARG(int, 0));
      return card;
    };
    QTRY_VERIFY(firstCard());
    QQuickItem* card = firstCard();
    QCOMPARE(card->property("norad").toInt(), 25544);
    auto* remaining = find(card, "remainingBadge");
    QVERIFY(remaining && remaining->isVisible());
    // Expanding shows the links; each opens its screen for this satellite.
    QVERIFY(!find(card, "radarLink")->isVisible());
    click(find(card, "expandButton"));
    QTRY_VERIFY(find(card, "radarLink")->isVisible());
    QSignalSpy opened(card, SIGNAL(open(QVariant)));
    click(find(card, "radarLink"));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened[0][0].value<Route>(), Route::satellite(Route::SatelliteRadar, 25544));
    click(find(card, "reminderButton"));
    QTRY_VERIFY(manager().hasReminder(25544));
    settle();
    QTRY_VERIFY(store().items()[0].reminderEnabled);
    app_.expectNoWarnings();
    window_->grabWindow().save(QStringLiteral(VELKOR_TEST_OUTPUT_DIR "/satellite_list.png"));
    window_->hide();
    QTRY_VERIFY(firstCard());
    click(find(firstCard(), "reminderButton"));
    QTRY_VERIFY(!manager().hasReminder(25544));
    app_.expectNoWarnings();
  }

  void listOpensAtItsTopAndKeepsItsPlace() {
    // A catalogue long enough to scroll.
    const auto original = rows_->sats;
    const auto catalogue = [&](int count) {
      rows_->sats = original;
      for (int i = 0; i < count; ++i) rows_->sats.push_back({"SAT " + std::to_string(i), 40000 + i, "1", "2"});
      store().rebuild();
    };
    catalogue(60);
    window_->show();
    std::unique_ptr<QQuickItem> page(open(Route::plain(Route::SatelliteManagement)));
    auto* list = find(page.get(), "satelliteList");
    QTRY_COMPARE(list->property("count").toInt(), 63);
    // At the top, the search field in view.
    QTRY_COMPARE(list->property("contentY").toDouble(), list->property("originY").toDouble());
    const double top = list->property("originY").toDouble();
    auto* field = find(page.get(), "searchField");
    QVERIFY(field->mapToScene(QPointF(0, 0)).y() >= 0);

    // Scrolled down, a refresh that adds or removes satellites leaves the view where it is.
    list->setProperty("contentY", top + 1500);
    QCoreApplication::processEvents();
    for (const int count : {70, 55, 60}) {
      catalogue(count);
      QTRY_COMPARE(list->property("count").toInt(), count + 3);
      // Laid out, then given a frame's time in which a late correction would move it.
      QVERIFY(velkor::test::layOut(*window_));
      QTest::qWait(20);
      QCOMPARE(list->property("contentY").toDouble(), top + 1500);
    }
    // "更新卫星源" shows that it runs, and the list stays where it is.
    list->setProperty("contentY", top);
    QCoreApplication::processEvents();
    click(find(page.get(), "reloadButton"));
    QVERIFY(app_.objects().model->isLoadingSatellites());
    QVERIFY(find(page.get(), "reloadBusy")->isVisible());
    QVERIFY(!find(page.get(), "reloadButton")->isEnabled());
    QCOMPARE(list->property("contentY").toDouble(), top);
    app_.expectNoWarnings();
    page.reset();
    window_->hide();
    catalogue(0);
  }

  void listStateExpandsByNumberAndCountsDown() {
    SatelliteListScreenState state;
    state.toggleExpanded(7530);
    QVERIFY(state.isExpanded(7530) && !state.isExpanded(25544));
    state.toggleExpanded(7530);
    QVERIFY(!state.isExpanded(7530));
    state.setNowMs(0);
    QCOMPARE(state.remainingText(125'000), QString("2分5秒"));
    state.setNowMs(130'000);
    QCOMPARE(state.remainingText(125'000), QString("0分0秒"));
    QCOMPARE(SatelliteListScreenState::emptyText(false), QString("没有卫星数据"));
  }

  void filterScreenStartsFromTheAppliedFilterAndApplies() {
    SatelliteFilter applied;
    applied.nameQuery = "ISS";
    applied.modes = {"FM"};
    applied.onlyUpcoming = true;
    store().setFilter(applied);
    std::unique_ptr<QQuickItem> page(open(Route::plain(Route::SatelliteFilter)));
    app_.expectNoWarnings();
    QCOMPARE(find(page.get(), "nameField")->property("text").toString(), QString("ISS"));

    auto* draft = page->findChild<SatelliteFilterDraft*>();
    QVERIFY(draft);
    QCOMPARE(draft->draft(), applied);
    // The two pass switches exclude each other.
    draft->setOnlyInPass(true);
    QVERIFY(!draft->onlyUpcoming());
    draft->setOnlyUpcoming(true);
    QVERIFY(!draft->onlyInPass());
    draft->setOnlyUpcoming(false);
    QVERIFY(!draft->onlyInPass() && !draft->onlyUpcoming());
    click(find(page.get(), "unknownModeRow"));
    QVERIFY(draft->hasMode(""));
    QCOMPARE(store().filter(), applied);  // nothing applied yet
    draft->setNameQuery("   ");
    click(find(page.get(), "applyButton"));
    QCOMPARE(store().filter().modes, (QSet<QString>{"FM", ""}));
    QCOMPARE(store().filter().nameQuery, QString("   "));  // as typed

    click(find(page.get(), "clearButton"));
    QCOMPARE(store().filter(), SatelliteFilter{});
    QCOMPARE(draft->draft(), SatelliteFilter{});
    QCOMPARE(SatelliteFilter::selectableModes().size(), 60);
    app_.expectNoWarnings();
  }

  void categoryScreenCreatesRenamesDeletesAndFilters() {
    std::unique_ptr<QQuickItem> page(open(Route::plain(Route::SatelliteCategoryManager)));
    app_.expectNoWarnings();
    auto* editor = page->findChild<CategoryManagementState*>();
    QVERIFY(editor);
    QVERIFY(find(page.get(), "emptyCategories")->isVisible());
    // The unreadable text is kept aside and the screen says so in one line.
    QVERIFY(find(page.get(), "unreadableNotice")->isVisible());
    QCOMPARE(UserDefaults::standard().stringValue(SatelliteCategoryManager::BACKUP_KEY),
             std::optional<QString>("{\"categories\":[{\"id\":"));

    editor->setNewCategoryName("  \t ");
    QVERIFY(editor->showsBlankNameFooter() && !editor->canCreate());
    editor->createCategory();
    QCOMPARE(editor->newCategoryName(), QString("  \t "));  // kept
    editor->setNewCategoryName("");
    QVERIFY(!editor->showsBlankNameFooter());
    for (const char* name : {"  A  ", "B", "C"}) {
      editor->setNewCategoryName(name);
      editor->createCategory();
      QCOMPARE(editor->newCategoryName(), QString());
    }
    QTRY_COMPARE(manager().categoryCount(), 3);
    const auto cats = manager().snapshot().sortedCategories();
    QCOMPARE(cats[0].name, QString("A"));
    QVERIFY(!find(page.get(), "emptyCategories")->isVisible());

    // A blank rename ends rename mode and keeps the name.
    editor->startRename(cats[0].id, cats[0].name);
    QCOMPARE(editor->editingName(), QString("A"));
    editor->setEditingName("  ");
    editor->commitRename();
    QVERIFY(!editor->isEditing());
    QCoreApplication::processEvents();
    QCOMPARE(*manager().snapshot().nameOf(cats[0].id), QString("A"));

    // Filter by B while A and C filter: B alone.
    SatelliteFilter f;
    f.categoryIds = {cats[0].id, cats[2].id};
    store().setFilter(f);
    editor->filterBy(cats[1].id);
    QCOMPARE(store().filter().categoryIds, QSet<QString>{cats[1].id});

    // Delete asks first, counts members at that moment, and leaves the filter.
    manager().toggleAssignment(25544, cats[1].id);
    QCoreApplication::processEvents();
    editor->askDelete(cats[1].id);
    QVERIFY(editor->deletePending());
    QCOMPARE(editor->deleteMessage(), QString("删除「B」？该分类下 1 颗卫星将失去归属（不影响它们的提醒开关）。"));
    QTRY_VERIFY(find<QObject>(page.get(), "deleteDialog")->property("visible").toBool());
    editor->confirmDelete();
    QVERIFY(!editor->deletePending());
    QTRY_COMPARE(manager().categoryCount(), 2);
    QVERIFY(store().filter().categoryIds.isEmpty());
    app_.expectNoWarnings();
  }

  void assignmentScreenTogglesMembershipAndReminder() {
    manager().addCategory("Z");
    QCoreApplication::processEvents();
    std::unique_ptr<QQuickItem> page(open(Route::satellite(Route::SatelliteAssignment, 424242)));
    app_.expectNoWarnings();
    auto* state = page->findChild<SatelliteAssignmentState*>();
    QVERIFY(state);
    QCOMPARE(state->title(), QString("NORAD 424242"));  // not in the catalogue
    QVERIFY(!state->reminderEnabled());
    const QString id = state->categories().value(0).toMap().value("id").toString();
    state->toggleMembership(id);
    QTRY_VERIFY(state->categories().value(0).toMap().value("isMember").toBool());
    QVERIFY(!state->reminderEnabled());  // membership never switches the reminder on
    // Flipped elsewhere: the screen follows.
    manager().toggleReminder(424242);
    QTRY_VERIFY(state->reminderEnabled());
    QTRY_VERIFY(find(page.get(), "reminderSwitch")->property("checked").toBool());
    state->toggleMembership(id);
    QTRY_VERIFY(!state->categories().value(0).toMap().value("isMember").toBool());
    app_.expectNoWarnings();
  }
};

QTEST_MAIN(SatelliteListScreensTest)
#include "satellite_list_screens_test.moc"
