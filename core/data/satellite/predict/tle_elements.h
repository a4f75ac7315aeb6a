#pragma once
// One element set read from its name line and two fixed-column lines. Parsing is the
// system's test of whether an element set is usable at all: a malformed set throws
// std::invalid_argument with a message naming the field; nothing else is ever thrown.
// Immutable once built; shared freely between threads.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velkor::data::satellite::predict {

// The same numbers in the units of the orbit model (radians, radians per minute).
struct ParsedTleElements {
  std::int32_t catalogNumber = 0;
  std::int32_t epochYear = 0;
  double epochDays = 0;
  double jdsatepoch = 0;
  double bstar = 0;
  double inclinationRad = 0;
  double raanRad = 0;
  double eccentricity = 0;
  double argPerigeeRad = 0;
  double meanAnomalyRad = 0;
  double meanMotionRadMin = 0;
  double ndotRadMin2 = 0;
  double nddotRadMin3 = 0;

  double meanMotionRevPerDay() const;
  bool operator==(const ParsedTleElements&) const = default;
};

std::string toString(const ParsedTleElements& e);

class TleElements {
 public:
  // Minutes per day over radians per revolution (1440 / 2π).
  static constexpr double XPDOTP = 229.1831180523293;
  // Orbits with a period of at least this many minutes are deep space.
  static constexpr double DEEP_SPACE_PERIOD_MINUTES = 225.0;

  static TleElements parse(std::string_view name, std::string_view line1, std::string_view line2);
  // Name, line 1 and line 2; entries after the third are ignored.
  static TleElements fromThreeLines(std::span<const std::string> tle);

  const std::string& name() const { return name_; }
  std::int32_t catalogNumber() const { return catalogNumber_; }
  std::int32_t catnum() const { return catalogNumber_; }
  std::int32_t epochYear() const { return epochYear_; }
  double epochDays() const { return epochDays_; }
  double jdsatepoch() const { return jdsatepoch_; }
  double bstar() const { return bstar_; }
  double inclinationDeg() const { return inclinationDeg_; }
  double raanDeg() const { return raanDeg_; }
  double eccentricity() const { return eccentricity_; }
  double argPerigeeDeg() const { return argPerigeeDeg_; }
  double meanAnomalyDeg() const { return meanAnomalyDeg_; }
  double meanMotion() const { return meanMotion_; }
  double meanmo() const { return meanMotion_; }
  double ndot() const { return ndot_; }
  double nddot() const { return nddot_; }
  // Epoch in milliseconds since 1970 (whole minutes from the calendar fields plus seconds).
  std::int64_t epochMillis() const { return epochMillis_; }

  // The name exactly as passed (untrimmed), line 1 and line 2; a copy.
  std::array<std::string, 3> rawLines() const { return raw_; }

  double meanMotionRadMin() const { return meanMotion_ / XPDOTP; }
  bool isDeepSpace() const;

  ParsedTleElements toParsedElements() const;

  // Identity of an element set: catalogue number, name, epoch, mean motion and the raw lines.
  bool operator==(const TleElements& other) const;
  std::size_t hashCode() const;

 private:
  TleElements() = default;

  std::string name_;
  std::int32_t catalogNumber_ = 0;
  std::int32_t epochYear_ = 0;
  double epochDays_ = 0;
  double jdsatepoch_ = 0;
  double bstar_ = 0;
  double inclinationDeg_ = 0;
  double raanDeg_ = 0;
  double eccentricity_ = 0;
  double argPerigeeDeg_ = 0;
  double meanAnomalyDeg_ = 0;
  double meanMotion_ = 0;
  double ndot_ = 0;
  double nddot_ = 0;
  std::array<std::string, 3> raw_;
  std::int64_t epochMillis_ = 0;
};

// "TleElements(<name> #<catalogue number>)"
std::string toString(const TleElements& e);

}  // namespace velkor::data::satellite::predict

template <>
struct std::hash<velkor::data::satellite::predict::TleElements> {
  std::size_t operator()(const velkor::data::satellite::predict::TleElements& e) const { return e.hashCode(); }
};
