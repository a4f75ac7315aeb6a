// Writing APRS-IS lines and small readers of user-typed settings.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/shared/aprs.h"
#include "core/shared/text/text.h"

namespace velkor::shared {
namespace {

// Base-91 scale factors of the compressed position (APRS 1.0.1, chapter 9).
constexpr double COMPRESSED_LAT_SCALE = 380926.0;
constexpr double COMPRESSED_LON_SCALE = 190463.0;
// Course/speed/type bytes of a compressed report without course or speed: a space in the
// course byte tells readers to ignore the next one; the type byte says "current fix,
// software origin" (0x22 + 33).
constexpr std::string_view COMPRESSED_NO_COURSE_SPEED = "  C";

// A CR, LF or NUL typed by the user would end the line at the server and let the rest pass
// as a packet of its own.
std::string lineSafe(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c != '\r' && c != '\n' && c != '\0') out += c;
  }
  return out;
}

bool containsWhitespace(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();) {
    if (text::isWhitespace(text::decodeUtf8(s, pos))) return true;
  }
  return false;
}

std::string padLeft(std::int64_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

std::int64_t hundredths(double minutes) { return text::saturatingToInt64(std::nearbyint(minutes * 100.0)); }

// Minutes (0 <= value < 60) as "MM.mm", halves rounded to even.
std::string formatFixed2(double value) {
  const std::int64_t n = hundredths(value);
  const std::int64_t whole = n / 100;
  return padLeft(whole, 2) + "." + padLeft(n - whole * 100, 2);
}

// "DDMM.mmN" / "DDDMM.mmE".
std::string coordinateText(double coordinate, int degreeDigits, char positive, char negative) {
  const double a = std::fabs(coordinate);
  std::int32_t degrees = text::saturatingToInt32(a);
  double minutes = (a - degrees) * 60.0;
  if (hundredths(minutes) >= 6000) {  // would print as 60.00
    degrees += degrees < INT32_MAX ? 1 : 0;
    minutes = 0;
  }
  return padLeft(degrees, degreeDigits) + formatFixed2(minutes) + (coordinate >= 0 ? positive : negative);
}

void appendBase91(std::string& out, std::int64_t value) {
  for (std::int64_t divisor : {753571, 8281, 91, 1}) {
    out += static_cast<char>((value / divisor) % 91 + 33);
  }
}

// In compressed form an overlay digit 0-9 is written as the letter a-j (APRS 1.0.1, chapter 9):
// a digit there would be read as part of the latitude.
std::string compressedTable(std::string table) {
  if (table.size() == 1 && table[0] >= '0' && table[0] <= '9') table[0] = static_cast<char>('a' + (table[0] - '0'));
  return table;
}

double clampOrZero(double v, double limit) { return std::isnan(v) ? 0.0 : std::clamp(v, -limit, limit); }

}  // namespace

namespace Aprs {

std::string formatCallSsid(std::string_view callsign, std::string_view ssid) {
  std::string out = lineSafe(callsign);
  if (!ssid.empty()) out += "-" + lineSafe(ssid);
  return out;
}

std::string formatLogin(std::string_view callsign, std::string_view ssid, std::string_view passcode,
                        std::string_view version) {
  std::string vers = lineSafe(text::trim(version));
  if (vers.empty()) {
    vers = "Velkor 1.0";
  } else if (!containsWhitespace(vers)) {
    vers += " 1.0";
  }
  return "user " + formatCallSsid(callsign, ssid) + " pass " + lineSafe(passcode) + " vers " + vers;
}

std::string formatMessage(std::string_view destination, std::string_view message, std::string_view msgNumber) {
  std::string addressee = lineSafe(destination);
  const std::size_t len = text::utf16Length(addressee);
  if (len < 9) addressee.append(9 - len, ' ');
  std::string out = ":" + addressee + ":" + lineSafe(message);
  if (!msgNumber.empty()) out += "{" + lineSafe(msgNumber) + "}";
  return out;
}

std::string formatPosition(double latitude, double longitude, std::string_view symbolTable, std::string_view symbolCode,
                           std::string_view comment, bool compressed) {
  const std::string table = lineSafe(symbolTable);
  const std::string code = lineSafe(symbolCode);
  std::string out = "!";
  if (!compressed) {
    out += coordinateText(latitude, 2, 'N', 'S') + table + coordinateText(longitude, 3, 'E', 'W') + code;
  } else {
    // Out-of-range values would overflow the four base-91 digits into garbage.
    const double lat = clampOrZero(latitude, 90.0);
    const double lon = clampOrZero(longitude, 180.0);
    out += compressedTable(table);
    appendBase91(out, text::saturatingToInt64(std::nearbyint((90.0 - lat) * COMPRESSED_LAT_SCALE)));
    appendBase91(out, text::saturatingToInt64(std::nearbyint((lon + 180.0) * COMPRESSED_LON_SCALE)));
    out += code;
    out += COMPRESSED_NO_COURSE_SPEED;
  }
  out += lineSafe(comment);
  return out;
}

std::pair<std::string, std::int32_t> parseHostPort(std::string_view hostport, std::int32_t defaultPort) {
  const std::string_view s = text::trim(hostport);
  const std::size_t colon = s.find(':');
  if (colon == std::string_view::npos) return {std::string(s), defaultPort};
  const std::string_view portPart = s.substr(colon + 1, s.find(':', colon + 1) - (colon + 1));
  return {std::string(s.substr(0, colon)), text::parseInt32(portPart).value_or(defaultPort)};
}

std::optional<std::string> parseQrg(std::string_view comment) {
  auto isDigit = [&](std::size_t i) { return i < comment.size() && comment[i] >= '0' && comment[i] <= '9'; };
  // Leftmost match of two or three digits, '.' or ',', then three or four digits.
  for (std::size_t p = 0; p < comment.size(); ++p) {
    if (!isDigit(p)) continue;
    for (std::size_t intDigits : {3u, 2u}) {
      bool ok = true;
      for (std::size_t k = 0; k < intDigits && ok; ++k) ok = isDigit(p + k);
      const std::size_t sep = p + intDigits;
      if (!ok || sep >= comment.size() || (comment[sep] != '.' && comment[sep] != ',')) continue;
      std::size_t frac = 0;
      while (frac < 4 && isDigit(sep + 1 + frac)) ++frac;
      if (frac >= 3) return std::string(comment.substr(p, intDigits + 1 + frac));
    }
  }
  return std::nullopt;
}

}  // namespace Aprs
}  // namespace velkor::shared
