/*
 * Parses a named two-line element set from fixed columns into a TleElements and derives its epoch
 * both as a Julian date and as milliseconds since 1970. ColumnLine gives column access counted in
 * UTF-16 units. parseField and parseExponential turn a column range into a double or throw
 * std::invalid_argument. parse calls them field by field, checking both line lengths first and
 * computing the epochs only after the year and day are read. toParsedElements rescales the stored
 * degree and revolution-per-day values for the orbit model, while operator== and hashCode define
 * identity over the same subset of fields.
 */
#include "core/data/satellite/predict/tle_elements.h"

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "core/data/satellite/predict/element_text.h"
#include "core/data/satellite/predict/orbit_math.h"
#include "core/shared/text/text.h"

namespace velkor::data::satellite::predict {

namespace text = velkor::shared::text;

namespace {

constexpr double PI = 3.141592653589793;
// Columns of an element line are counted in UTF-16 units, like every length the user sees.
// Element lines are ASCII in practice, so the byte offsets serve unless the line says otherwise.
class ColumnLine {
 public:
  // Only a view of the caller's text is kept, so a ColumnLine must not outlive the string it was
  // built on; only non-ASCII lines pay for a UTF-16 copy, and that copy is used solely by
  // length().
  explicit ColumnLine(std::string_view line) : line_(line) {
    if (!isAscii(line)) {
      wide_ = text::toUtf16(line);
      ascii_ = false;
    }
  }

  std::size_t length() const { return ascii_ ? line_.size() : wide_.size(); }

  // Columns first..last, counted from 1, both inclusive.
  std::string columns(std::size_t first, std::size_t last) const {
    if (ascii_) {
      // A start past the end gives an empty field, and substr clamps the end, so on a 69-unit line
      // columns(64, 72) returns just columns 64 to 69.
      if (first - 1 >= line_.size()) return {};
      return std::string(line_.substr(first - 1, last - first + 1));
    }
    return text::utf16Slice(line_, first - 1, last);
  }

 private:
  std::string_view line_;
  std::u16string wide_;
  bool ascii_ = true;
};

// Optional sign, digits with an optional point (a leading point allowed), optional exponent.
bool isPlainNumber(std::string_view s) {
  // The string passes only if the scan consumes all of it: "-.5", "12." and "1.2E+3" pass, while
  // ".", "1e", "1.2.3" and any embedded space fail.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // Digits on both sides of the point count together, so a bare sign or bare point is rejected
  // here.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == s.size();
}

std::optional<double> readNumber(std::string_view s) {
  // Screening first means parseDouble only ever sees text of the plain form above, whatever else
  // it would accept.
  if (!isPlainNumber(s)) return std::nullopt;
  return text::parseDouble(s);
}

double parseField(const ColumnLine& line, std::size_t first, std::size_t last, const char* label) {
  // Blank columns trim to empty, which isPlainNumber rejects, so a missing field throws with its
  // label instead of reading as zero.
  const std::string raw = line.columns(first, last);
  const std::string_view trimmed = trimElementText(raw);
  if (const auto value = readNumber(trimmed)) return *value;
  throw std::invalid_argument(std::string("TLE ") + label + " 解析失败：'" + std::string(trimmed) + "'");
}

// The number reader's own complaint, as for any text that is not a number.
double readOrFormatError(std::string_view s) {
  if (const auto value = readNumber(s)) return *value;
  throw std::invalid_argument("For input string: \"" + std::string(s) + "\"");
}

// An 8-column exponent field: sign, five mantissa digits with an implied leading point, the
// exponent's sign and one exponent digit ("-11606-4" is -0.11606e-4).
double parseExponential(const ColumnLine& line, std::size_t first) {
  const auto column = [&](std::size_t from, std::size_t to) {
    return std::string(trimElementText(line.columns(first + from, first + to)));
  };
  const std::string sign = column(0, 0);
  const std::string mantissaText = column(1, 5);
  const std::string exponentSign = column(6, 6);
  const std::string exponentText = column(7, 7);

  // Unlike parseField, a blank mantissa or exponent reads as zero, so an all-blank field gives 0;
  // non-blank text that is not a number still throws.
  const double mantissa = mantissaText.empty() ? 0.0 : readOrFormatError(mantissaText) / 100000.0;
  const double exponent = exponentText.empty() ? 0.0 : readOrFormatError(exponentText);
  // For " 12345+3": the blank sign column means positive, mantissa 0.12345, exponent 3, and "+"
  // multiplies by 1000, giving 123.45; an exponent of 0 skips pow.
  const double scale = exponent == 0.0 ? 1.0 : std::pow(10.0, exponent);
  // A "+" exponent raises the mantissa; any other sign column (normally "-") lowers it.
  const double magnitude = exponentSign == "+" ? mantissa * scale : mantissa / scale;
  return sign == "-" ? -magnitude : magnitude;
}

std::size_t hashDouble(double d) {
  // Every NaN bit pattern is replaced by one quiet NaN, so NaN fields hash alike whatever their
  // payload or sign bit.
  if (std::isnan(d)) d = std::numeric_limits<double>::quiet_NaN();
  return std::hash<std::uint64_t>{}(std::bit_cast<std::uint64_t>(d));
}

}  // namespace

TleElements TleElements::parse(std::string_view name, std::string_view line1, std::string_view line2) {
  const ColumnLine l1(line1);
  const ColumnLine l2(line2);
  // Both lines must reach column 69 in UTF-16 units before any field is read, so a short line
  // reports its length rather than a field error.
  if (l1.length() < 69) throw std::invalid_argument("TLE line1 长度不足：" + std::to_string(l1.length()));
  if (l2.length() < 69) throw std::invalid_argument("TLE line2 长度不足：" + std::to_string(l2.length()));

  TleElements e;
  e.catalogNumber_ = text::saturatingToInt32(parseField(l1, 3, 7, "catalog number"));
  // Two-digit years below 57 fall in the 2000s and the rest in the 1900s: "24" gives 2024 and "57"
  // gives 1957.
  const std::int32_t twoDigitYear = text::saturatingToInt32(parseField(l1, 19, 20, "epoch year"));
  // The column holds two characters, so the sum cannot overflow.
  e.epochYear_ = twoDigitYear < 57 ? twoDigitYear + 2000 : twoDigitYear + 1900;
  e.epochDays_ = parseField(l1, 21, 32, "epoch day");
  e.ndot_ = parseField(l1, 34, 43, "ndot");
  // Each exponent field spans eight columns from its start, so these read columns 45 to 52 and 54
  // to 61.
  e.nddot_ = parseExponential(l1, 45);
  e.bstar_ = parseExponential(l1, 54);
  e.inclinationDeg_ = parseField(l2, 9, 16, "inclination");
  e.raanDeg_ = parseField(l2, 18, 25, "raan");
  // Eccentricity has an implied leading point: "0001234" becomes 1234 / 10^7 = 0.0001234.
  e.eccentricity_ = parseField(l2, 27, 33, "eccentricity") / 10000000.0;
  e.argPerigeeDeg_ = parseField(l2, 35, 42, "arg perigee");
  e.meanAnomalyDeg_ = parseField(l2, 44, 51, "mean anomaly");
  e.meanMotion_ = parseField(l2, 53, 63, "mean motion");

  // jdsatepoch uses the calendar fields exactly as days2mdhms returns them, while epochJd
  // truncates the first four to whole values and keeps only the fifth fractional.
  const auto mdhms = OrbitMath::days2mdhms(e.epochYear_, e.epochDays_);
  e.jdsatepoch_ = OrbitMath::julianDate(e.epochYear_, mdhms[0], mdhms[1], mdhms[2], mdhms[3], mdhms[4]);
  const double epochJd = OrbitMath::julianDate(e.epochYear_, std::trunc(mdhms[0]), std::trunc(mdhms[1]),
                                               std::trunc(mdhms[2]), std::trunc(mdhms[3]), mdhms[4]);
  // Subtracting 2440587.5 turns the Julian date into days since 1970, the epochMillis origin; the
  // conversion to milliseconds saturates instead of overflowing.
  e.epochMillis_ = text::saturatingToInt64((epochJd - 2440587.5) * 86400.0 * 1000.0);

  e.name_ = std::string(trimElementText(name));
  // raw_ keeps the untrimmed name and both lines; they take part in equality and hashing, so names
  // differing only in padding give different sets.
  e.raw_ = {std::string(name), std::string(line1), std::string(line2)};
  return e;
}

TleElements TleElements::fromThreeLines(std::span<const std::string> tle) {
  // Fewer than three entries throw with the count found, before parse runs.
  if (tle.size() < 3) {
    throw std::invalid_argument("TLE 需要三行（名称 + line1 + line2），实际 " + std::to_string(tle.size()) + " 行");
  }
  return parse(tle[0], tle[1], tle[2]);
}

// The period in minutes is 2π over radians per minute, i.e. 1440 / revolutions per day; 225
// minutes corresponds to 6.4 revolutions per day, so 15.5 (about 93 minutes) is not deep space.
bool TleElements::isDeepSpace() const { return 2.0 * PI / (meanMotion_ / XPDOTP) >= DEEP_SPACE_PERIOD_MINUTES; }

ParsedTleElements TleElements::toParsedElements() const {
  ParsedTleElements p;
  p.catalogNumber = catalogNumber_;
  p.epochYear = epochYear_;
  p.epochDays = epochDays_;
  p.jdsatepoch = jdsatepoch_;
  p.bstar = bstar_;
  p.eccentricity = eccentricity_;
  // Angles are stored in degrees as read and converted to radians only here.
  p.inclinationRad = inclinationDeg_ * PI / 180.0;
  p.raanRad = raanDeg_ * PI / 180.0;
  p.argPerigeeRad = argPerigeeDeg_ * PI / 180.0;
  p.meanAnomalyRad = meanAnomalyDeg_ * PI / 180.0;
  // Dividing by XPDOTP turns revolutions per day into radians per minute; meanMotionRevPerDay
  // multiplies it back.
  p.meanMotionRadMin = meanMotion_ / XPDOTP;
  p.ndotRadMin2 = ndot_ / 330023.68999535416;
  p.nddotRadMin3 = nddot_ / 475234113.59331;
  return p;
}

bool TleElements::operator==(const TleElements& o) const {
  return catalogNumber_ == o.catalogNumber_ && name_ == o.name_ && epochYear_ == o.epochYear_ &&
         epochDays_ == o.epochDays_ && meanMotion_ == o.meanMotion_ && raw_ == o.raw_;
}

std::size_t TleElements::hashCode() const {
  // Each field is folded in with multiply-by-31-and-add; size_t arithmetic wraps instead of
  // overflowing, and the fields mixed are exactly those operator== compares.
  std::size_t h = std::hash<std::int32_t>{}(catalogNumber_);
  h = h * 31 + std::hash<std::string>{}(name_);
  h = h * 31 + std::hash<std::int32_t>{}(epochYear_);
  h = h * 31 + hashDouble(epochDays_);
  h = h * 31 + hashDouble(meanMotion_);
  for (const auto& line : raw_) h = h * 31 + std::hash<std::string>{}(line);
  return h;
}

std::string toString(const TleElements& e) {
  return "TleElements(" + e.name() + " #" + std::to_string(e.catalogNumber()) + ")";
}

double ParsedTleElements::meanMotionRevPerDay() const { return meanMotionRadMin * 1440.0 / (2.0 * PI); }

std::string toString(const ParsedTleElements& e) {
  // Double fields go through formatDouble, while the integer fields use std::to_string.
  const auto d = [](double v) { return text::formatDouble(v); };
  return "ParsedTleElements(catalogNumber=" + std::to_string(e.catalogNumber) +
         ", epochYear=" + std::to_string(e.epochYear) + ", epochDays=" + d(e.epochDays) +
         ", jdsatepoch=" + d(e.jdsatepoch) + ", bstar=" + d(e.bstar) + ", inclinationRad=" + d(e.inclinationRad) +
         ", raanRad=" + d(e.raanRad) + ", eccentricity=" + d(e.eccentricity) + ", argPerigeeRad=" + d(e.argPerigeeRad) +
         ", meanAnomalyRad=" + d(e.meanAnomalyRad) + ", meanMotionRadMin=" + d(e.meanMotionRadMin) +
         ", ndotRadMin2=" + d(e.ndotRadMin2) + ", nddotRadMin3=" + d(e.nddotRadMin3) + ")";
}

}  // namespace velkor::data::satellite::predict
