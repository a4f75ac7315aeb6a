#pragma once
// Reading the observer station typed by hand: latitude and longitude must be whole decimal
// numbers in the C locale (no blanks, no decimal comma) within ±90 / ±180; the altitude is
// 0 m when left empty and otherwise must be a finite number. Pure, any thread.

#include <variant>

#include <QString>

namespace velkor::app::satellite {

inline constexpr const char16_t* STATION_COORDINATE_ERROR = u"纬度或经度格式不对";
inline constexpr const char16_t* STATION_ALTITUDE_ERROR = u"海拔格式不对";

struct StationEntry {
  double latitude = 0;
  double longitude = 0;
  double altitudeM = 0;
};

// The station, or the message to show when any field is refused.
std::variant<StationEntry, QString> parseStationEntry(const QString& latitude, const QString& longitude,
                                                      const QString& altitude);

// The texts the editor starts with: "%.4f", "%.4f", "%.0f".
struct StationTexts {
  QString latitude;
  QString longitude;
  QString altitude;
};
StationTexts stationTexts(double latitude, double longitude, double altitudeM);

}  // namespace velkor::app::satellite
