/*
 * Tests the map's Mercator projection and the helpers around it. Coordinates go to a world plane
 * and back, a requested region is fitted into a view size, and points are wrapped across ±180°.
 * Panning and zooming must keep a point under an anchor. Tracks are split where they cross the
 * antimeridian, the coastline resource is read and malformed copies refused, and polylines are
 * taken from loosely typed QML values. Each projection test builds its own MapProjection from a
 * view size and a region, then checks it through toView and toCoordinate.
 */
#include <QBuffer>
#include <QFile>
#include <QtTest>

#include "app/platform/map/geo_map_item.h"
#include "app/platform/map/map_projection.h"
#include "app/shell/app_setup.h"

using velkor::app::map::GeoCoordinate;
using velkor::app::map::GeoMapItem;
using velkor::app::map::GeoRegion;
using velkor::app::map::MapProjection;

class GeoMapTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs the app's type registration once, before any map item is created.
  void initTestCase() { velkor::app::registerAppTypes(); }

  void worldRoundTrip() {
    // The last two points sit near the projection's latitude clamp and on the -180 seam, so
    // longitudes are compared only after normalizing their difference.
    const GeoCoordinate points[] = {{0, 0}, {39.9042, 116.4074}, {-33.9, -70.6}, {85, 179.99}, {-60, -180}};
    for (const auto& p : points) {
      const auto back = MapProjection::fromWorld(MapProjection::toWorld(p));
      QVERIFY2(qAbs(back.latitude - p.latitude) < 1e-9, qPrintable(QString::number(p.latitude)));
      QVERIFY(qAbs(MapProjection::normalizeLongitude(back.longitude - p.longitude)) < 1e-9);
    }
    // Longitudes fold into the range from -180 up to but not including 180: 190 becomes -170, and
    // -540 lands on -180, not 180.
    QCOMPARE(MapProjection::normalizeLongitude(190), -170.0);
    QCOMPARE(MapProjection::normalizeLongitude(-540), -180.0);
    // Beyond the clamp a latitude lands on the edge instead of running off to infinity.
    QVERIFY(MapProjection::toWorld({90, 0}).y() >= 0);
  }

  void regionFitsAndReadsBack() {
    MapProjection p(QSizeF(800, 600), GeoRegion{{30, 100}, 60, 80});
    const GeoRegion r = p.region();
    QVERIFY(qAbs(r.center.latitude - 30) < 1e-6);
    QVERIFY(qAbs(r.center.longitude - 100) < 1e-6);
    // Both requested spans are visible, and the fit is tight in one direction: the
    // longitudes exactly, or the northern edge (Mercator stretches the north half more).
    QVERIFY(r.longitudeSpan >= 80 - 1e-6);
    const double north = p.toCoordinate({400, 0}).latitude;
    const double south = p.toCoordinate({400, 600}).latitude;
    QVERIFY(north >= 60 - 1e-6 && south <= 0 + 1e-6);
    QVERIFY(qAbs(r.longitudeSpan - 80) < 1e-6 || qAbs(north - 60) < 1e-6);
    const QPointF c = p.toView({30, 100});
    // The requested centre must come out at the middle of the 800×600 view.
    QVERIFY(qAbs(c.x() - 400) < 1e-6 && qAbs(c.y() - 300) < 1e-6);
  }

  void worldViewNeverSmallerThanTheView() {
    // A tall, narrow view asking for the whole world: the scale is held at least at the view's
    // 860-pixel height, and the visible span never exceeds 360°.
    MapProjection p(QSizeF(400, 860), GeoRegion{{20, 0}, 150, 360});
    QVERIFY(p.scale() >= 860);
    QVERIFY(p.region().longitudeSpan <= 360);
  }

  void wrapsAcrossTheAntimeridian() {
    MapProjection p(QSizeF(800, 600), GeoRegion{{0, 180}, 40, 40});
    const QPointF east = p.toView({0, 179});
    const QPointF west = p.toView({0, -179});
    // Centred on 180°, longitude 179 falls just left of the middle and -179 just right. They are
    // 2° apart, so they end up within 50 px instead of at opposite edges.
    QVERIFY(east.x() < 400 && west.x() > 400);
    QVERIFY(west.x() - east.x() < 50);
    const auto back = p.toCoordinate(west);
    QVERIFY(qAbs(back.longitude + 179) < 1e-6);
  }

  void panAndZoomKeepTheAnchor() {
    MapProjection p(QSizeF(800, 600), GeoRegion{{10, 10}, 60, 80});
    const QPointF anchor(200, 150);
    const auto before = p.toCoordinate(anchor);
    // Zooming about an anchor must leave the coordinate under that view point unchanged.
    p.zoom(2.5, anchor);
    const auto after = p.toCoordinate(anchor);
    QVERIFY(qAbs(before.latitude - after.latitude) < 1e-6);
    QVERIFY(qAbs(before.longitude - after.longitude) < 1e-6);
    const QPointF where = p.toView({10, 10});
    p.pan({30, -20});
    const QPointF moved = p.toView({10, 10});
    // A pan of (30, -20) moves every projected point by exactly that view offset.
    QVERIFY(qAbs(moved.x() - where.x() - 30) < 1e-6 && qAbs(moved.y() - where.y() + 20) < 1e-6);
    // A zero or NaN zoom factor must not leave the scale infinite or NaN.
    p.zoom(0, anchor);  // ignored
    p.zoom(std::numeric_limits<double>::quiet_NaN(), anchor);
    QVERIFY(std::isfinite(p.scale()));
  }

  void splitsTracksAtTheAntimeridian_data() {
    QTest::addColumn<QList<double>>("longitudes");
    QTest::addColumn<QList<int>>("segmentSizes");
    // A track is cut only where consecutive longitudes jump across ±180. A -90 to 90 step is not
    // cut, a lone point after the jump forms its own segment, and an empty track gives no
    // segments.
    QTest::newRow("crossing") << QList<double>{170, 179, -179, -170} << QList<int>{2, 2};
    QTest::newRow("exactly 180 does not split") << QList<double>{-90, 90} << QList<int>{2};
    QTest::newRow("single point after") << QList<double>{170, 175, 179, -179} << QList<int>{3, 1};
    QTest::newRow("empty") << QList<double>{} << QList<int>{};
  }
  void splitsTracksAtTheAntimeridian() {
    QFETCH(QList<double>, longitudes);
    QFETCH(QList<int>, segmentSizes);
    QList<GeoCoordinate> track;
    for (double lon : longitudes) track.append({0, lon});
    const auto segments = velkor::app::map::splitAtAntimeridian(track);
    QList<int> sizes;
    for (const auto& s : segments) sizes.append(int(s.size()));
    QCOMPARE(sizes, segmentSizes);
  }

  void readsTheShippedBaseLayer() {
    QFile file(QStringLiteral(":/qt-project.org/imports/Velkor/platform/map/coastlines.bin"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const auto lines = velkor::app::map::readCoastlines(file);
    qsizetype points = 0;
    for (const auto& l : lines) points += l.size();
    QVERIFY(lines.size() > 500);
    QVERIFY(points > 8000);
  }

  void refusesAMalformedBaseLayer() {
    QFile file(QStringLiteral(":/qt-project.org/imports/Velkor/platform/map/coastlines.bin"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    // Four bad inputs: empty, the real data with its first four bytes replaced, the real data
    // missing its last three bytes, and a short 12-byte buffer. Each must give an empty result
    // rather than partial lines.
    const QByteArray bad[] = {QByteArray(), QByteArray("XXXX") + good.mid(4), good.left(good.size() - 3),
                              QByteArray("VCL1\x01\0\0\0\xff\xff\xff\x7f", 12)};
    for (QByteArray data : bad) {
      QBuffer buffer(&data);
      buffer.open(QIODevice::ReadOnly);
      QVERIFY(velkor::app::map::readCoastlines(buffer).isEmpty());
    }
  }

  void itemTakesPolylinesFromQmlValues() {
    GeoMapItem item;
    item.setPolylinesVariant(QVariantList{
        QVariantList{QVariantMap{{"latitude", 1.0}, {"longitude", 2.0}}, QVariantList{3.0, 4.0}, QString("junk")}});
    QCOMPARE(item.polylines().size(), 1);
    QCOMPARE(item.polylines()[0].size(), 2);
    QCOMPARE(item.polylines()[0][1], (GeoCoordinate{3, 4}));
  }
};

QTEST_MAIN(GeoMapTest)
#include "geo_map_test.moc"
