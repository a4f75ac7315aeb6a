// One frame of the ground-track map: the bundled coastline layer (about 8 800 vertices),
// a 91-point track split at ±180° and the marker, painted into an image the size of a
// phone-shaped window at device pixel ratio 2. Measured, never asserted on time
// (target: 8 ms a frame); run with -tickcounter or -iterations for steadier figures.
#include <cmath>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QtTest>

#include "app/platform/map/geo_map_item.h"
#include "app/satellite/ground_track.h"
#include "app/shell/app_setup.h"

using namespace velkor::app;

namespace {

// A low orbit's ground track: 91 one-minute steps, crossing the antimeridian.
std::vector<velkor::facade::PositionSnapshot> orbitTrack() {
  std::vector<velkor::facade::PositionSnapshot> track;
  for (int i = 0; i <= 90; ++i) {
    const double phase = i * 2 * M_PI / 92.0;
    velkor::facade::PositionSnapshot p;
    p.subLatitudeDeg = 51.6 * std::sin(phase);
    p.subLongitudeDeg = map::MapProjection::normalizeLongitude(120 + i * 3.9);
    track.push_back(p);
  }
  return track;
}

}  // namespace

class MapFrameBenchTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { registerAppTypes(); }

  void frame_data() {
    QTest::addColumn<double>("latitudeSpan");
    QTest::addColumn<double>("longitudeSpan");
    QTest::newRow("satellite view 60x80") << 60.0 << 80.0;
    QTest::newRow("world view 150x360") << 150.0 << 360.0;
  }
  void frame() {
    QFETCH(double, latitudeSpan);
    QFETCH(double, longitudeSpan);
    map::GeoMapItem item;
    item.setSize(QSizeF(400, 760));
    item.setRegion(40, 170, latitudeSpan, longitudeSpan);
    const auto lines = satellite::drawableSegments(satellite::trackSegments(orbitTrack()));
    QCOMPARE(lines.size(), 2);
    item.setPolylines(lines);
    item.setProperty("markerVisible", true);
    item.setProperty("markerLatitude", 40.0);
    item.setProperty("markerLongitude", 170.0);
    item.setProperty("markerTitle", QStringLiteral("ISS (ZARYA)"));

    QImage image(800, 1520, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    QBENCHMARK {
      QPainter painter(&image);
      item.paint(&painter);
    }
    // The frame holds the orange track.
    int orange = 0;
    for (int y = 0; y < image.height(); y += 2)
      for (int x = 0; x < image.width(); x += 2) {
        const QColor c = image.pixelColor(x, y);
        orange += (c.red() > 230 && c.green() > 120 && c.green() < 170 && c.blue() < 40) ? 1 : 0;
      }
    QVERIFY(orange > 100);
  }
};

QTEST_MAIN(MapFrameBenchTest)
#include "map_frame_bench_test.moc"
