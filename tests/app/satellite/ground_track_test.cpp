// The ground track's split at ±180°, the lines drawn from it, and the coverage figures.
#include "app/satellite/ground_track.h"

#include <vector>

#include <QtTest>

using namespace velkor::app::satellite;
using velkor::app::map::GeoPolyline;
using velkor::facade::PositionSnapshot;

namespace {
// Builds snapshots at the given longitudes with latitudes 0, 1, 2, ..., so a test can tell from
// the latitude which input point a segment starts at.
std::vector<PositionSnapshot> track(std::initializer_list<double> longitudes) {
  std::vector<PositionSnapshot> out;
  double lat = 0;
  for (double lon : longitudes) {
    PositionSnapshot p;
    p.subLatitudeDeg = lat;
    p.subLongitudeDeg = lon;
    lat += 1;
    out.push_back(p);
  }
  return out;
}
QList<double> longitudes(const GeoPolyline& line) {
  QList<double> out;
  for (const auto& c : line) out.append(c.longitude);
  return out;
}
}  // namespace

class GroundTrackTest : public QObject {
  Q_OBJECT

 private slots:
  void splitsAtTheAntimeridian() {
    // 179 to -179 is a 358° jump, more than 180°, so a second segment begins at -179.
    const auto s = trackSegments(track({170, 179, -179, -170}));
    QCOMPARE(s.size(), 2);
    QCOMPARE(longitudes(s[0]), (QList<double>{170, 179}));
    QCOMPARE(longitudes(s[1]), (QList<double>{-179, -170}));
    // Latitude 2 shows the second segment starts at the third input point.
    QCOMPARE(s[1][0].latitude, 2.0);
  }

  // The jump from 90 to -90 is exactly 180°; only larger jumps split, so all three points stay in
  // one segment.
  void aJumpOfExactly180DoesNotSplit() { QCOMPARE(trackSegments(track({90, -90, -80})).size(), 1); }

  void emptyTrackHasNoSegments() {
    QVERIFY(trackSegments({}).isEmpty());
    QVERIFY(drawableSegments({}).isEmpty());
  }

  void singlePointsAreNotDrawn() {
    // Jumps of 358° and 340° cut the track twice, leaving single points at both ends.
    const auto s = trackSegments(track({179, -179, -170, 170}));
    QCOMPARE(s.size(), 3);  // (179) (-179, -170) (170)
    // drawableSegments drops the segments of one point, since one point draws no line.
    const auto lines = drawableSegments(s);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(longitudes(lines[0]), (QList<double>{-179, -170}));
  }

  void coverage() {
    // 400 km gives about 2201 km and 1 km about 113 km; any altitude below 1 km, zero or negative,
    // is computed as 1 km.
    QVERIFY(qAbs(coverageRadiusKm(400) - 2201) < 1);
    QVERIFY(qAbs(coverageRadiusKm(1) - 113) < 1);
    QCOMPARE(coverageRadiusKm(0), coverageRadiusKm(1));
    QCOMPARE(coverageRadiusKm(-5), coverageRadiusKm(1));
    QCOMPARE(coverageRadiusKm(0.5), coverageRadiusKm(1));
    QCOMPARE(coverageText(400), QString("覆盖半径约 2201 km"));
    // A NaN altitude also falls back to the 1 km figure.
    QCOMPARE(coverageText(std::nan("")), QString("覆盖半径约 113 km"));
  }

  void subpoint() {
    // Both values are rounded to two decimals and keep their sign.
    QCOMPARE(mapSubpointText(-12.3456, -45), QString("星下点 -12.35°, -45.00°"));
    QCOMPARE(mapSubpointText(51.5, 0.1234), QString("星下点 51.50°, 0.12°"));
  }
};

QTEST_GUILESS_MAIN(GroundTrackTest)
#include "ground_track_test.moc"
