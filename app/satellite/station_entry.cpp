/*
 * Turns the station editor's three texts into a StationEntry or the message to show, and formats a
 * station back into the texts the editor starts with. Those texts read back through the same
 * parser.
 */
#include "app/satellite/station_entry.h"

#include <cmath>
#include <optional>

#include "core/shared/text/text.h"

namespace velkor::app::satellite {

namespace {

// A finite number within ±limit, the whole text, nothing trimmed.
std::optional<double> readCoordinate(const QString& text, double limit) {
  const auto v = shared::text::parseDouble(text.toStdString());
  // The altitude passes HUGE_VAL as its limit, so for it only the finiteness test here can refuse
  // a number.
  if (!v || !std::isfinite(*v) || std::fabs(*v) > limit) return std::nullopt;
  return v;
}

}  // namespace

std::variant<StationEntry, QString> parseStationEntry(const QString& latitude, const QString& longitude,
                                                      const QString& altitude) {
  const auto lat = readCoordinate(latitude, 90);
  // The longitude is read only once the latitude has passed, so either failure gives the same
  // coordinate message.
  const auto lon = lat ? readCoordinate(longitude, 180) : std::nullopt;
  if (!lat || !lon) return QString::fromUtf16(STATION_COORDINATE_ERROR);
  double alt = 0;
  if (!altitude.isEmpty()) {
    // A typo must not silently put the station at sea level.
    const auto v = readCoordinate(altitude, HUGE_VAL);
    if (!v) return QString::fromUtf16(STATION_ALTITUDE_ERROR);
    alt = *v;
  }
  return StationEntry{*lat, *lon, alt};
}

StationTexts stationTexts(double latitude, double longitude, double altitudeM) {
  return {QString::asprintf("%.4f", latitude), QString::asprintf("%.4f", longitude),
          QString::asprintf("%.0f", altitudeM)};
}

}  // namespace velkor::app::satellite
