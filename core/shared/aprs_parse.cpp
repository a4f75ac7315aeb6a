// Reading TNC2 packet lines from APRS-IS. Hand-written scanners: every step is a bounded
// look-ahead or one linear pass, so a 64 KiB line costs no more than a linear walk.
#include <string>

#include "core/shared/aprs.h"
#include "core/shared/text/text.h"

namespace velkor::shared {
namespace {

constexpr double FEET_PER_METRE = 3.2808399;

bool isDigit(std::string_view s, std::size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; }

bool digitsAt(std::string_view s, std::size_t i, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    if (!isDigit(s, i + k)) return false;
  }
  return true;
}

// Value of `count` ASCII digits at `i` (at most 6, so no overflow).
int digitValue(std::string_view s, std::size_t i, std::size_t count) {
  int v = 0;
  for (std::size_t k = 0; k < count; ++k) v = v * 10 + (s[i + k] - '0');
  return v;
}

bool isLineTerminator(char32_t cp) { return cp == '\n' || cp == '\r' || cp == 0x85 || cp == 0x2028 || cp == 0x2029; }

// One character that is not a line end; returns the index after it, or npos.
std::size_t anyCharAt(std::string_view s, std::size_t i) {
  if (i >= s.size()) return std::string_view::npos;
  const char32_t cp = text::decodeUtf8(s, i);
  return isLineTerminator(cp) ? std::string_view::npos : i;
}

// "DD" + "MM.mm" (+ degree digits given) at `i`: degrees + minutes / 60. Minutes of 60 or
// more are no coordinate ("4963.50N" is not 50.06°).
bool readCoordinate(std::string_view s, std::size_t i, std::size_t degreeDigits, double& out) {
  if (!digitsAt(s, i, degreeDigits + 2) || i + degreeDigits + 2 >= s.size() || s[i + degreeDigits + 2] != '.' ||
      !digitsAt(s, i + degreeDigits + 3, 2) || s[i + degreeDigits] > '5') {
    return false;
  }
  const double degrees = digitValue(s, i, degreeDigits);
  const double minutes = text::parseDouble(s.substr(i + degreeDigits, 5)).value_or(0.0);
  out = degrees + minutes / 60.0;
  return true;
}

struct PositionMatch {
  double latitude = 0;
  double longitude = 0;
  std::string_view symbolTable;
  std::string_view symbolCode;
  std::string_view rest;
};

// "4903.50N/07201.75W-rest" starting at `i`:
// DDMM.mm, N|S, symbol table, DDDMM.mm, E|W, symbol code, rest up to the line end.
bool matchPositionBody(std::string_view s, std::size_t i, PositionMatch& m) {
  double lat = 0, lon = 0;
  if (!readCoordinate(s, i, 2, lat)) return false;
  i += 7;
  if (i >= s.size() || (s[i] != 'N' && s[i] != 'S')) return false;
  const bool north = s[i] == 'N';
  const std::size_t tableEnd = anyCharAt(s, ++i);
  if (tableEnd == std::string_view::npos) return false;
  m.symbolTable = s.substr(i, tableEnd - i);
  i = tableEnd;
  if (!readCoordinate(s, i, 3, lon)) return false;
  i += 8;
  if (i >= s.size() || (s[i] != 'E' && s[i] != 'W')) return false;
  const bool east = s[i] == 'E';
  const std::size_t codeEnd = anyCharAt(s, ++i);
  if (codeEnd == std::string_view::npos) return false;
  m.symbolCode = s.substr(i, codeEnd - i);
  std::size_t end = codeEnd;
  for (std::size_t next = end; end < s.size(); end = next) {
    if (isLineTerminator(text::decodeUtf8(s, next))) break;
  }
  m.rest = s.substr(codeEnd, end - codeEnd);
  m.latitude = north ? lat : -lat;
  m.longitude = east ? lon : -lon;
  return true;
}

bool isPositionType(char c) { return c == '!' || c == '=' || c == '/' || c == '@'; }

// Examples:
//   N0CALL-9>APRS,TCPIP*:!4903.50N/07201.75W-Test
//   N0CALL>APRS:@092345z4903.50N/07201.75W>088/036/A=001234 mobile
bool findPosition(std::string_view info, PositionMatch& m) {
  // A "/" or "@" report carries a seven-character time stamp (DDHHMMz, DDHHMM/ or HHMMSSh)
  // before the latitude.
  if ((info[0] == '/' || info[0] == '@') && info.size() > 8 && digitsAt(info, 1, 6) &&
      (info[7] == 'z' || info[7] == 'h' || info[7] == '/') && matchPositionBody(info, 8, m)) {
    return true;
  }
  for (std::size_t i = 0; i < info.size(); ++i) {
    if (isPositionType(info[i]) && matchPositionBody(info, i + 1, m)) return true;
  }
  return false;
}

void removeAll(std::string& s, std::string_view what) {
  std::string out;
  out.reserve(s.size());
  std::size_t from = 0;
  for (std::size_t hit; (hit = s.find(what, from)) != std::string::npos; from = hit + what.size()) {
    out.append(s, from, hit - from);
  }
  out.append(s, from);
  s = std::move(out);
}

AprsParsedPacket readPosition(AprsParsedPacket p, std::string_view info) {
  PositionMatch m;
  if (!findPosition(info, m)) return p;
  std::string rest(m.rest);

  // Altitude extension "/A=001234", in feet.
  for (std::size_t i = rest.find("/A="); i != std::string::npos; i = rest.find("/A=", i + 1)) {
    if (digitsAt(rest, i + 3, 6)) {
      p.altitudeMeters = digitValue(rest, i + 3, 6) / FEET_PER_METRE;
      const std::string matched = rest.substr(i, 9);
      removeAll(rest, matched);
      break;
    }
  }
  // Course and speed "088/036" anywhere in what is left; the text stays in the comment.
  for (std::size_t i = rest.find('/'); i != std::string::npos; i = rest.find('/', i + 1)) {
    if (i >= 3 && digitsAt(rest, i - 3, 3) && digitsAt(rest, i + 1, 3)) {
      p.course = digitValue(rest, i - 3, 3);
      p.speedKnots = digitValue(rest, i + 1, 3);
      break;
    }
  }

  p.type = "position";
  p.latitude = m.latitude;
  p.longitude = m.longitude;
  p.symbolTable = std::string(m.symbolTable);
  p.symbolCode = std::string(m.symbolCode);
  p.comment = std::string(text::trim(rest));
  p.hasPosition = true;
  return p;
}

bool isAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Byte offset after the first `units` UTF-16 units (a pair that straddles it stays whole).
std::size_t offsetOfUnits(std::string_view s, std::size_t units) {
  std::size_t pos = 0;
  for (std::size_t counted = 0; counted < units && pos < s.size();) {
    counted += text::decodeUtf8(s, pos) > 0xFFFF ? 2 : 1;
  }
  return pos;
}

// Example: N0CALL>APRS::BLN1     :hello{12
AprsParsedPacket readMessage(AprsParsedPacket p, std::string_view info) {
  const std::string_view rest = info.substr(1);
  const std::size_t split = offsetOfUnits(rest, 9);
  if (split >= rest.size()) return p;  // nine characters or fewer
  std::string_view body = rest.substr(split);
  if (!body.empty() && body[0] == ':') body.remove_prefix(1);

  // Message number: "{" and one to five letters or digits at the very end.
  std::size_t alnum = 0;
  while (alnum < 6 && alnum < body.size() && isAsciiAlnum(body[body.size() - 1 - alnum])) ++alnum;
  if (alnum >= 1 && alnum <= 5 && body.size() > alnum && body[body.size() - 1 - alnum] == '{') {
    p.msgNumber = std::string(body.substr(body.size() - alnum));
    body.remove_suffix(alnum + 1);
  }

  p.type = "message";
  p.destination = std::string(text::trim(rest.substr(0, split)));
  p.body = std::string(body);
  p.isAck = body.starts_with("ack");
  p.isRej = body.starts_with("rej");
  return p;
}

std::string boolText(bool b) { return b ? "true" : "false"; }

}  // namespace

std::string toString(const AprsParsedPacket& p) {
  return "AprsParsedPacket(type=" + p.type + ", source=" + p.source + ", destination=" + p.destination +
         ", body=" + p.body + ", msgNumber=" + p.msgNumber + ", isAck=" + boolText(p.isAck) +
         ", isRej=" + boolText(p.isRej) + ", latitude=" + text::formatDouble(p.latitude) +
         ", longitude=" + text::formatDouble(p.longitude) + ", symbolTable=" + p.symbolTable +
         ", symbolCode=" + p.symbolCode + ", comment=" + p.comment +
         ", altitudeMeters=" + text::formatDouble(p.altitudeMeters) + ", course=" + std::to_string(p.course) +
         ", speedKnots=" + std::to_string(p.speedKnots) + ", hasPosition=" + boolText(p.hasPosition) + ")";
}

std::string toString(const AprsStationInfo& s) {
  return "AprsStationInfo(callsign=" + s.callsign + ", latitude=" + text::formatDouble(s.latitude) +
         ", longitude=" + text::formatDouble(s.longitude) + ", symbolTable=" + s.symbolTable +
         ", symbolCode=" + s.symbolCode + ", comment=" + s.comment +
         ", altitudeMeters=" + text::formatDouble(s.altitudeMeters) + ", course=" + std::to_string(s.course) +
         ", speedKnots=" + std::to_string(s.speedKnots) + ")";
}

namespace Aprs {

AprsParsedPacket parsePacket(std::string_view packet) {
  // Some stations send Latin-1; keep every text field valid UTF-8.
  std::string owned;
  if (!text::isValidUtf8(packet)) {
    owned = text::sanitizeUtf8(packet);
    packet = owned;
  }
  const std::size_t colon = packet.find(':');
  const std::string_view header = packet.substr(0, colon);
  const std::string_view info = colon == std::string_view::npos ? std::string_view() : packet.substr(colon + 1);

  AprsParsedPacket p;
  p.source = std::string(header.substr(0, header.find('>')));
  // No sender, no station: such a line names nobody to show or answer.
  if (info.empty() || p.source.empty()) return p;
  if (isPositionType(info[0])) return readPosition(std::move(p), info);
  if (info[0] == ':') return readMessage(std::move(p), info);
  return p;
}

}  // namespace Aprs
}  // namespace velkor::shared
