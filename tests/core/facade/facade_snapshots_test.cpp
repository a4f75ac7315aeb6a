/*
 * Tests the facade snapshot value types: their text forms, equality, hashCode and SnapshotHash,
 * and the conversion from ZoneInfo to ZoneSnapshot. Doubles compare by bit pattern, so 0.0 and
 * -0.0 differ while a NaN equals a copy of itself, and the hashes have to agree with that rule and
 * change with every field.
 */
#include "core/facade/facade_snapshots.h"

#include <cmath>
#include <limits>
#include <unordered_set>

#include <gtest/gtest.h>

#include "core/data/zone/zone_info.h"

namespace velkor::facade {
namespace {

using data::satellite::tle::TleRecord;

TEST(FacadeSnapshotsTest, TextFormsListFieldsInDeclarationOrder) {
  // Fields in order: aosMs, losMs, maxElevationDeg, maxElevationMs, aosAzimuthDeg, losAzimuthDeg,
  // durationSeconds, isCurrentlyVisible, which matches the order of the text below.
  const PassSnapshot pass{1000, 600999, 45.5, 300000, 359, 12, 599, true};
  EXPECT_EQ(toString(pass),
            "PassSnapshot(aosMs=1000, losMs=600999, maxElevationDeg=45.5, maxElevationMs=300000, "
            "aosAzimuthDeg=359, losAzimuthDeg=12, durationSeconds=599, isCurrentlyVisible=true)");
  EXPECT_EQ(toString(SatelliteNextPass{"ISS", 25544, pass}),
            "SatelliteNextPass(name=ISS, norad=25544, pass=" + toString(pass) + ")");
  // Doubles are always printed with a decimal point (90.0, 0.0), and negative zero keeps its sign
  // as -0.0.
  EXPECT_EQ(toString(PositionSnapshot{5, 90.0, -1.25, 1000.0, -7500.0, 0.0, -0.0, 420.0, false}),
            "PositionSnapshot(timeMs=5, azimuthDeg=90.0, elevationDeg=-1.25, rangeKm=1000.0, "
            "rangeRateMps=-7500.0, subLatitudeDeg=0.0, subLongitudeDeg=-0.0, altitudeKm=420.0, "
            "isAboveHorizon=false)");
  EXPECT_EQ(toString(ZoneSnapshot{"OM89ev", 24, 44}), "ZoneSnapshot(grid=OM89ev, cqZone=24, ituZone=44)");
}

TEST(FacadeSnapshotsTest, ListSnapshotShowsEmptyListAndAbsentErrorAsNull) {
  // A default list prints its empty records as [] and its absent error as null.
  EXPECT_EQ(toString(TleListSnapshot{}),
            "TleListSnapshot(records=[], fetchedAtMs=0, fromCache=false, error=null, "
            "catalogComplete=false, isFinal=false)");
  // Fields: records, fetchedAtMs, fromCache, error, catalogComplete, isFinal. Each record is
  // printed through its own TleRecord text form, separated by ", ".
  const TleListSnapshot two{{TleRecord{"A", 1, "l1", "l2"}, TleRecord{"B", 2, "m1", "m2"}}, 7, true, "E", true, true};
  EXPECT_EQ(toString(two),
            "TleListSnapshot(records=[TleRecord(name=A, norad=1, line1=l1, line2=l2), "
            "TleRecord(name=B, norad=2, line1=m1, line2=m2)], fetchedAtMs=7, fromCache=true, error=E, "
            "catalogComplete=true, isFinal=true)");
}

TEST(FacadeSnapshotsTest, DoublesCompareByBitPattern) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  PositionSnapshot a{};
  PositionSnapshot b{};
  b.subLongitudeDeg = -0.0;
  EXPECT_NE(a, b);  // 0.0 and -0.0 differ
  a.rangeKm = nan;
  // Assigning copies the NaN's bit pattern, so the two snapshots compare equal and hash alike.
  b = a;
  EXPECT_EQ(a, b);  // the same NaN equals itself
  EXPECT_EQ(hashCode(a), hashCode(b));

  PassSnapshot p{};
  PassSnapshot q{};
  q.maxElevationDeg = -0.0;
  EXPECT_NE(p, q);
  p.maxElevationDeg = nan;
  q.maxElevationDeg = nan;
  // The nested PassSnapshot inside SatelliteNextPass follows the same bit-pattern rule, so equal
  // NaNs keep the outer values equal.
  EXPECT_EQ(SatelliteNextPass({"X", 1, p}), SatelliteNextPass({"X", 1, q}));
}

TEST(FacadeSnapshotsTest, HashesFollowEqualityAndSeeEveryField) {
  // Java-style: a long hashes as high ^ low, a Boolean as 1231/1237.
  const ZoneSnapshot z{"", 0, 0};
  EXPECT_EQ(hashCode(z), 0);
  const PassSnapshot base{1, 2, 3.0, 4, 5, 6, 7, false};
  std::unordered_set<PassSnapshot, SnapshotHash> seen{base};
  // Each pass sets one field to 100 (or turns visibility on) and leaves the others at base, so
  // every variant differs from base in exactly one field.
  for (int field = 0; field < 8; ++field) {
    PassSnapshot changed = base;
    switch (field) {
      case 0: changed.aosMs = 100; break;
      case 1: changed.losMs = 100; break;
      case 2: changed.maxElevationDeg = 100; break;
      case 3: changed.maxElevationMs = 100; break;
      case 4: changed.aosAzimuthDeg = 100; break;
      case 5: changed.losAzimuthDeg = 100; break;
      case 6: changed.durationSeconds = 100; break;
      default: changed.isCurrentlyVisible = true; break;
    }
    EXPECT_NE(changed, base) << field;
    EXPECT_TRUE(seen.insert(changed).second) << "hash collision on field " << field;
  }
  // A copy hashes the same. Flipping only isFinal, the last field, must change both equality and
  // the hash, so that field cannot be left out of either.
  TleListSnapshot list{{TleRecord{"A", 1, "x", "y"}}, 1, false, std::nullopt, false, false};
  TleListSnapshot copy = list;
  EXPECT_EQ(hashCode(list), hashCode(copy));
  copy.isFinal = true;
  EXPECT_NE(list, copy);
  EXPECT_NE(hashCode(list), hashCode(copy));
}

TEST(FacadeSnapshotsTest, ZoneInfoWithoutZonesGivesZeros) {
  // Zones missing from ZoneInfo become 0 in the snapshot, while the locator is passed through
  // unchanged.
  EXPECT_EQ(toZoneSnapshot(data::zone::ZoneInfo{std::nullopt, std::nullopt, "JN61fv"}), (ZoneSnapshot{"JN61fv", 0, 0}));
  EXPECT_EQ(toZoneSnapshot(data::zone::ZoneInfo{15, 28, "JN61fv"}), (ZoneSnapshot{"JN61fv", 15, 28}));
}

}  // namespace
}  // namespace velkor::facade
