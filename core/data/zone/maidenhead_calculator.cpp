/*
 * Converts between positions and six-character locators. calculate shifts latitude and longitude
 * into non-negative ranges and cuts them into field, square and subsquare indices. decode
 * upper-cases the text, checks each of the first six characters and returns the centre of the
 * subsquare. Bad input throws through badChar, which quotes the offending character and the
 * allowed range.
 */
#include "core/data/zone/maidenhead_calculator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "core/shared/text/text.h"

namespace velkor::data::zone::MaidenheadCalculator {
namespace {

namespace text = velkor::shared::text;

constexpr double SUBSQUARE_LON_DEG = 0.08333333333333333;        // 1/12 degree (5')
constexpr double SUBSQUARE_LAT_DEG = 0.041666666666666664;       // 1/24 degree (2.5')
constexpr double HALF_SUBSQUARE_LAT_DEG = 0.020833333333333332;  // 1/48 degree

// Zero of every run of Unicode decimal digits (category Nd) in the Basic Multilingual Plane,
// from UnicodeData.txt. Each run holds the ten digits 0..9 in order.
constexpr char16_t ND_ZEROS[] = {0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6,
                                 0x0C66, 0x0CE6, 0x0D66, 0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0,
                                 0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90, 0x1B50, 0x1BB0, 0x1C40, 0x1C50, 0xA620,
                                 0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10};

// Linear scan over the runs. For example, unit 0x0665 falls in the run starting at 0x0660 and
// yields 5. Any unit in no run returns -1.
int decimalDigitValue(char16_t unit) {
  for (char16_t zero : ND_ZEROS) {
    if (unit >= zero && unit < zero + 10) return unit - zero;
  }
  return -1;
}

// Saturates and then clamps, so a floating remainder that lands exactly on a cell's upper edge
// stays inside 0..hi.
int clampIndex(double floored, int hi) { return std::clamp(text::saturatingToInt32(floored), 0, hi); }

// The character at unit `i` as UTF-8 for messages; a surrogate pair is shown whole.
std::string unitText(const std::u16string& s, std::size_t i) {
  // A high surrogate followed by a low one is taken as a pair; a lone surrogate is shown by
  // itself.
  std::size_t end = i + 1;
  if (s[i] >= 0xD800 && s[i] <= 0xDBFF && end < s.size() && s[end] >= 0xDC00 && s[end] <= 0xDFFF) {
    ++end;
  }
  return text::toUtf8(std::u16string_view(s).substr(i, end - i));
}

[[noreturn]] void badChar(const char* what, const std::u16string& s, std::size_t i, const char* range) {
  throw std::invalid_argument(std::string(what) + unitText(s, i) + "（应为 " + range + "）");
}

}  // namespace

std::string calculate(double latitude, double longitude) {
  // Written so that NaN fails the test.
  if (!(std::fabs(latitude) <= 90.0)) throw std::invalid_argument("纬度必须在 -90 到 90 之间");
  if (!(std::fabs(longitude) <= 180.0)) throw std::invalid_argument("经度必须在 -180 到 180 之间");

  // Values on the boundary are pulled one nanodegree inside so they land in the last cell.
  const double L = longitude >= 180.0    ? (180.0 - 1e-9) + 180.0
                   : longitude <= -180.0 ? (-180.0 + 1e-9) + 180.0
                                         : longitude + 180.0;
  const double B = latitude >= 90.0    ? (90.0 - 1e-9) + 90.0
                   : latitude <= -90.0 ? (-90.0 + 1e-9) + 90.0
                                       : latitude + 90.0;

  // Fields are 20° of longitude and 10° of latitude, capped at 17 ('R'). For lat 39.9, lon 116.4:
  // L = 296.4 and B = 129.9, giving fields 14 and 12 ("OM"), squares 8 and 9, and subsquares
  // floor(0.4·12) = 4 and floor(0.9·24) = 21, so the locator is OM89ev.
  const int fieldLon = std::min(text::saturatingToInt32(std::floor(L / 20.0)), 17);
  const int fieldLat = std::min(text::saturatingToInt32(std::floor(B / 10.0)), 17);
  const int squareLon = clampIndex(std::floor(std::fmod(L, 20.0) * 0.5), 9);
  const int squareLat = clampIndex(std::floor(std::fmod(B, 10.0)), 9);
  // Since L ≥ 0, subtracting 2·trunc(L/2) leaves L mod 2. Rounding can push the index to 24, which
  // the clamp pulls back to 23.
  const int subLon = clampIndex(std::floor((L - 2.0 * std::trunc(L / 2.0)) / SUBSQUARE_LON_DEG), 23);
  const int subLat = clampIndex(std::floor((B - std::trunc(B)) / SUBSQUARE_LAT_DEG), 23);

  std::string out;
  out += static_cast<char>('A' + fieldLon);
  out += static_cast<char>('A' + fieldLat);
  out += static_cast<char>('0' + squareLon);
  out += static_cast<char>('0' + squareLat);
  out += static_cast<char>('a' + subLon);
  out += static_cast<char>('a' + subLat);
  return out;
}

std::pair<double, double> decode(std::string_view locator) {
  // The first length check counts UTF-16 units before upper-casing; the second one below counts
  // them after.
  if (text::utf16Length(locator) < 6) {
    throw std::invalid_argument("至少需要 6 位 Maidenhead 字符串");
  }
  // Upper-casing may lengthen the text ("ß" -> "SS"); the checks read the upper-cased form.
  const std::u16string s = text::toUtf16(text::toUpper(locator));
  if (s.size() < 6) throw std::invalid_argument("至少需要 6 位 Maidenhead 字符串");

  auto fieldIndex = [&](std::size_t i, const char* what) {
    // Only A–R pass. Lower-case letters are accepted because the text was upper-cased first.
    if (s[i] < u'A' || s[i] > u'R') badChar(what, s, i, "A-R");
    return s[i] - u'A';
  };
  auto squareIndex = [&](std::size_t i, const char* what) {
    // Any decimal digit in the table is accepted, e.g. a full-width five gives 5.
    const int v = decimalDigitValue(s[i]);
    if (v < 0) badChar(what, s, i, "0-9");
    return v;
  };
  auto subIndex = [&](std::size_t i, const char* what) {
    // Lowering undoes the upper-casing, so a–x in either case is accepted.
    const char32_t lower = text::toLowerSimple(s[i]);
    if (lower < U'a' || lower > U'x') badChar(what, s, i, "a-x");
    return static_cast<int>(lower - U'a');
  };

  const int f0 = fieldIndex(0, "经度场字符非法: ");
  const int f1 = fieldIndex(1, "纬度场字符非法: ");
  const int q2 = squareIndex(2, "经度方格字符非法: ");
  const int q3 = squareIndex(3, "纬度方格字符非法: ");
  const int s4 = subIndex(4, "经度子方格字符非法: ");
  const int s5 = subIndex(5, "纬度子方格字符非法: ");

  // Half a longitude subsquare (1/24°) and half a latitude subsquare (1/48°) move the result to
  // the centre. OM89ev decodes to lon 100 + 16 + 4/12 + 1/24 = 116.375 and lat 30 + 9 + 21/24 +
  // 1/48 ≈ 39.896.
  const double longitude = ((f0 * 20.0 - 180.0) + 2.0 * q2) + s4 * SUBSQUARE_LON_DEG + SUBSQUARE_LAT_DEG;
  const double latitude = ((f1 * 10.0 - 90.0) + q3 + s5 * SUBSQUARE_LAT_DEG) + HALF_SUBSQUARE_LAT_DEG;
  return {latitude, longitude};
}

}  // namespace velkor::data::zone::MaidenheadCalculator
