#include "core/facade/facade_snapshots.h"

#include <bit>
#include <cmath>

#include "core/data/satellite/pass/pass_finder.h"
#include "core/data/satellite/predict/satellite_propagator.h"
#include "core/data/zone/zone_info.h"
#include "core/shared/text/text.h"
#include "core/shared/text/text_form.h"

namespace velkor::facade {

namespace text = shared::text;
using text::RecordText;

namespace {

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Java-style hashes, so that the figures match the app's expectations of the record type.
std::uint32_t hashLong(std::int64_t v) {
  const auto u = static_cast<std::uint64_t>(v);
  return static_cast<std::uint32_t>(u ^ (u >> 32));
}

std::uint32_t hashDouble(double v) {
  const std::uint64_t bits = std::isnan(v) ? 0x7ff8000000000000ULL : std::bit_cast<std::uint64_t>(v);
  return hashLong(static_cast<std::int64_t>(bits));
}

std::uint32_t hashBool(bool v) { return v ? 1231U : 1237U; }

std::uint32_t hashText(const std::string& s) {
  std::uint32_t h = 0;
  for (char16_t unit : text::toUtf16(s)) h = 31U * h + unit;
  return h;
}

std::uint32_t hashText(const std::optional<std::string>& s) { return s ? hashText(*s) : 0U; }

std::uint32_t hashRecord(const data::satellite::tle::TleRecord& r) {
  std::uint32_t h = hashText(r.name);
  h = 31U * h + static_cast<std::uint32_t>(r.norad);
  h = 31U * h + hashText(r.line1);
  return 31U * h + hashText(r.line2);
}

}  // namespace

bool PassSnapshot::operator==(const PassSnapshot& o) const {
  return aosMs == o.aosMs && losMs == o.losMs && sameBits(maxElevationDeg, o.maxElevationDeg) &&
         maxElevationMs == o.maxElevationMs && aosAzimuthDeg == o.aosAzimuthDeg && losAzimuthDeg == o.losAzimuthDeg &&
         durationSeconds == o.durationSeconds && isCurrentlyVisible == o.isCurrentlyVisible;
}

bool PositionSnapshot::operator==(const PositionSnapshot& o) const {
  return timeMs == o.timeMs && sameBits(azimuthDeg, o.azimuthDeg) && sameBits(elevationDeg, o.elevationDeg) &&
         sameBits(rangeKm, o.rangeKm) && sameBits(rangeRateMps, o.rangeRateMps) &&
         sameBits(subLatitudeDeg, o.subLatitudeDeg) && sameBits(subLongitudeDeg, o.subLongitudeDeg) &&
         sameBits(altitudeKm, o.altitudeKm) && isAboveHorizon == o.isAboveHorizon;
}

std::string toString(const TleListSnapshot& s) {
  std::string records = "[";
  for (std::size_t i = 0; i < s.records.size(); ++i) {
    if (i > 0) records += ", ";
    records += data::satellite::tle::toString(s.records[i]);
  }
  records += ']';
  return RecordText("TleListSnapshot")
      .add("records", records)
      .add("fetchedAtMs", s.fetchedAtMs)
      .add("fromCache", s.fromCache)
      .add("error", s.error)
      .add("catalogComplete", s.catalogComplete)
      .add("isFinal", s.isFinal)
      .done();
}

std::string toString(const PassSnapshot& s) {
  return RecordText("PassSnapshot")
      .add("aosMs", s.aosMs)
      .add("losMs", s.losMs)
      .add("maxElevationDeg", s.maxElevationDeg)
      .add("maxElevationMs", s.maxElevationMs)
      .add("aosAzimuthDeg", s.aosAzimuthDeg)
      .add("losAzimuthDeg", s.losAzimuthDeg)
      .add("durationSeconds", s.durationSeconds)
      .add("isCurrentlyVisible", s.isCurrentlyVisible)
      .done();
}

std::string toString(const SatelliteNextPass& s) {
  return RecordText("SatelliteNextPass").add("name", s.name).add("norad", s.norad).add("pass", toString(s.pass)).done();
}

std::string toString(const PositionSnapshot& s) {
  return RecordText("PositionSnapshot")
      .add("timeMs", s.timeMs)
      .add("azimuthDeg", s.azimuthDeg)
      .add("elevationDeg", s.elevationDeg)
      .add("rangeKm", s.rangeKm)
      .add("rangeRateMps", s.rangeRateMps)
      .add("subLatitudeDeg", s.subLatitudeDeg)
      .add("subLongitudeDeg", s.subLongitudeDeg)
      .add("altitudeKm", s.altitudeKm)
      .add("isAboveHorizon", s.isAboveHorizon)
      .done();
}

std::string toString(const ZoneSnapshot& s) {
  return RecordText("ZoneSnapshot").add("grid", s.grid).add("cqZone", s.cqZone).add("ituZone", s.ituZone).done();
}

std::int32_t hashCode(const TleListSnapshot& s) {
  std::uint32_t list = 1;
  for (const auto& r : s.records) list = 31U * list + hashRecord(r);
  std::uint32_t h = list;
  h = 31U * h + hashLong(s.fetchedAtMs);
  h = 31U * h + hashBool(s.fromCache);
  h = 31U * h + hashText(s.error);
  h = 31U * h + hashBool(s.catalogComplete);
  h = 31U * h + hashBool(s.isFinal);
  return static_cast<std::int32_t>(h);
}

std::int32_t hashCode(const PassSnapshot& s) {
  std::uint32_t h = hashLong(s.aosMs);
  h = 31U * h + hashLong(s.losMs);
  h = 31U * h + hashDouble(s.maxElevationDeg);
  h = 31U * h + hashLong(s.maxElevationMs);
  h = 31U * h + static_cast<std::uint32_t>(s.aosAzimuthDeg);
  h = 31U * h + static_cast<std::uint32_t>(s.losAzimuthDeg);
  h = 31U * h + hashLong(s.durationSeconds);
  h = 31U * h + hashBool(s.isCurrentlyVisible);
  return static_cast<std::int32_t>(h);
}

std::int32_t hashCode(const SatelliteNextPass& s) {
  std::uint32_t h = hashText(s.name);
  h = 31U * h + static_cast<std::uint32_t>(s.norad);
  h = 31U * h + static_cast<std::uint32_t>(hashCode(s.pass));
  return static_cast<std::int32_t>(h);
}

std::int32_t hashCode(const PositionSnapshot& s) {
  std::uint32_t h = hashLong(s.timeMs);
  for (double v :
       {s.azimuthDeg, s.elevationDeg, s.rangeKm, s.rangeRateMps, s.subLatitudeDeg, s.subLongitudeDeg, s.altitudeKm}) {
    h = 31U * h + hashDouble(v);
  }
  h = 31U * h + hashBool(s.isAboveHorizon);
  return static_cast<std::int32_t>(h);
}

std::int32_t hashCode(const ZoneSnapshot& s) {
  std::uint32_t h = hashText(s.grid);
  h = 31U * h + static_cast<std::uint32_t>(s.cqZone);
  h = 31U * h + static_cast<std::uint32_t>(s.ituZone);
  return static_cast<std::int32_t>(h);
}

PositionSnapshot toPositionSnapshot(const data::satellite::predict::PropagatedPosition& position) {
  // Multiply, then divide, in this order: the app compares figures with the reference.
  constexpr double PI = 3.141592653589793;
  const auto degrees = [](double rad) { return rad * 180.0 / PI; };
  return PositionSnapshot{position.timeMs,
                          degrees(position.azimuthRad),
                          degrees(position.elevationRad),
                          position.rangeKm,
                          position.rangeRateKmPerSec * 1000,
                          degrees(position.latitudeRad),
                          degrees(position.longitudeRad),
                          position.altitudeKm,
                          position.isAboveHorizon};
}

PassSnapshot toPassSnapshot(const data::satellite::pass::SatellitePassWindow& window) {
  return PassSnapshot{window.aosMs,
                      window.losMs,
                      window.maxElevationDeg,
                      window.maxElevationMs,
                      window.aosAzimuthDeg,
                      window.losAzimuthDeg,
                      (window.losMs - window.aosMs) / 1000,
                      window.isCurrentlyVisible};
}

ZoneSnapshot toZoneSnapshot(const data::zone::ZoneInfo& info) {
  return ZoneSnapshot{info.maidenhead, info.cqZone.value_or(0), info.ituZone.value_or(0)};
}

}  // namespace velkor::facade
