/*
 * Checks the radar plot's geometry. radarLayout decides from a widget size whether to draw and
 * where the centre and radius go. radarProject maps an azimuth and elevation to a point.
 * radarTrack keeps only the pass points above the horizon and projects them with that same
 * mapping, so its points equal radarProject's output.
 */
#include "app/satellite/radar_geometry.h"

#include <cmath>

#include <QtTest>

using namespace velkor::app::satellite;

class RadarGeometryTest : public QObject {
  Q_OBJECT

 private slots:
  void layout() {
    // A 20-pixel width is too narrow to draw, and a zero height is never drawn.
    QVERIFY(!radarLayout(20, 500).drawn);
    QVERIFY(!radarLayout(500, 0).drawn);
    const auto l = radarLayout(300, 200);
    QVERIFY(l.drawn);
    // The centre is half the width and height; the radius follows from the shorter side, 200.
    QCOMPARE(l.center, QPointF(150, 100));
    QCOMPARE(l.radius, 86.0);
  }

  void projection_data() {
    QTest::addColumn<double>("az");
    QTest::addColumn<double>("el");
    QTest::addColumn<QPointF>("expected");
    // Centre (100, 100), radius 80.
    QTest::newRow("east on the horizon") << 90.0 << 0.0 << QPointF(180, 100);
    // Distance from the centre is proportional to 90 minus the elevation, and y grows downward:
    // south at 45° lands 40 pixels below the centre.
    QTest::newRow("south at 45") << 180.0 << 45.0 << QPointF(100, 140);
    // Negative elevations are placed on the rim, not outside it.
    QTest::newRow("north below the horizon lands on the rim") << 0.0 << -12.5 << QPointF(100, 20);
    QTest::newRow("zenith") << 33.0 << 90.0 << QPointF(100, 100);
    // Elevations above 90 and NaN both land on the centre.
    QTest::newRow("above 90") << 200.0 << 95.0 << QPointF(100, 100);
    QTest::newRow("nan elevation") << 10.0 << std::nan("") << QPointF(100, 100);
  }
  void projection() {
    QFETCH(double, az);
    QFETCH(double, el);
    QFETCH(QPointF, expected);
    const QPointF p = radarProject({az, el}, QPointF(100, 100), 80);
    QVERIFY2(std::abs(p.x() - expected.x()) < 1e-9 && std::abs(p.y() - expected.y()) < 1e-9,
             qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
  }

  void trackKeepsOnlyPointsAboveTheHorizon() {
    const QPointF c(100, 100);
    QCOMPARE(radarTrack({}, c, 80).size(), 0);
    // Only one point is above the horizon, and 0° does not count as above, so no track is drawn.
    QCOMPARE(radarTrack({{0, -5}, {10, 5}, {20, 0}}, c, 80).size(), 0);  // one point up
    const auto pts = radarTrack({{0, 5}, {90, -1}, {180, 10}, {270, 20}}, c, 80);
    // The point at -1° is removed and its neighbours become consecutive.
    QCOMPARE(pts.size(), 3);  // dropped, not clipped: the two sides are joined
    QCOMPARE(pts[1], radarProject({180, 10}, c, 80));
  }
};

QTEST_GUILESS_MAIN(RadarGeometryTest)
#include "radar_geometry_test.moc"
