// Benchmark: creating each route's screen offscreen once its component is compiled (the
// cost a user waits for on every push after the first). Measured, never asserted.
#include <QMetaEnum>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

#include "app/platform/location_provider.h"
#include "app/satellite/tracker_model.h"
#include "app/shell/app_root.h"
#include "app/shell/app_setup.h"
#include "app/shell/route_destination.h"
#include "app_fixture.h"
#include "test_support.h"

using namespace velkor::app;

class RouteCreationBench : public QObject {
  Q_OBJECT

  velkor::test::AppFixture app_;
  QQmlEngine* engine_ = nullptr;

 private slots:
  void initTestCase() {
    app_.start();
    engine_ = new QQmlEngine(this);
  }

  void createScreen_data() {
    QTest::addColumn<int>("kind");
    for (int k = 0; k < Route::CASE_COUNT; ++k) QTest::newRow(QMetaEnum::fromType<Route::Kind>().valueToKey(k)) << k;
  }

  void createScreen() {
    QFETCH(int, kind);
    const auto k = static_cast<Route::Kind>(kind);
    const Route route = Route::hasNorad(k) ? Route::satellite(k, 25544) : Route::plain(k);
    const Destination d = app_.resolve(route);
    QQuickWindow window;
    QQmlComponent component(engine_, d.url);
    // The first creation compiles and caches; the benchmark measures the ones after it.
    delete component.createWithInitialProperties(d.properties);
    QBENCHMARK {
      QScopedPointer<QObject> screen(component.createWithInitialProperties(d.properties));
      QVERIFY2(screen, qPrintable(component.errorString()));
      qobject_cast<QQuickItem*>(screen.data())->setParentItem(window.contentItem());
    }
  }
};

QTEST_MAIN(RouteCreationBench)
#include "route_creation_bench_test.moc"
