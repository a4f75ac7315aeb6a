#pragma once
// APRS text: the lines this station writes for an APRS-IS server (login, message and
// position information fields) and the reading of received TNC2 packet lines.
// Formatters produce text only (no line end, no packet header) and drop CR, LF and NUL from
// every field so that user text can never start a second line at the server.
// Nothing here throws, keeps state or touches the network; every function is thread-safe.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velkor::shared {

// One parsed packet line. `type` is "position", "message" or "unsupported"; fields that a
// type does not use keep the defaults below.
struct AprsParsedPacket {
  std::string type = "unsupported";
  std::string source;
  std::string destination;
  std::string body;
  std::string msgNumber;
  bool isAck = false;
  bool isRej = false;
  double latitude = 0;
  double longitude = 0;
  std::string symbolTable = "/";
  std::string symbolCode = ">";
  std::string comment;
  double altitudeMeters = 0;
  std::int32_t course = 0;
  std::int32_t speedKnots = 0;
  bool hasPosition = false;

  bool operator==(const AprsParsedPacket&) const = default;
};
std::string toString(const AprsParsedPacket& p);

// A heard station as the app layer keeps it.
struct AprsStationInfo {
  std::string callsign;
  double latitude = 0;
  double longitude = 0;
  std::string symbolTable;
  std::string symbolCode;
  std::string comment;
  double altitudeMeters = 0;
  std::int32_t course = 0;
  std::int32_t speedKnots = 0;

  bool operator==(const AprsStationInfo&) const = default;
};
std::string toString(const AprsStationInfo& s);

namespace Aprs {

// APRS-IS passcode of a receive-only login.
inline constexpr std::string_view READ_ONLY_PASSCODE = "-1";

// "N0CALL" or "N0CALL-9".
std::string formatCallSsid(std::string_view callsign, std::string_view ssid);

// "user N0CALL-9 pass -1 vers Velkor 1.0"; a blank version becomes "Velkor 1.0", a version
// without white space gets " 1.0" appended.
std::string formatLogin(std::string_view callsign, std::string_view ssid, std::string_view passcode,
                        std::string_view version);

// ":BLN1     :hello{12}": addressee padded to nine characters, number only when given.
std::string formatMessage(std::string_view destination, std::string_view message, std::string_view msgNumber);

// Position report without time stamp: "!DDMM.mmN/DDDMM.mmE>comment", or the compressed form
// "!/YYYYXXXX>  Ccomment" (base-91 coordinates, then course/speed/type bytes: none given).
std::string formatPosition(double latitude, double longitude, std::string_view symbolTable, std::string_view symbolCode,
                           std::string_view comment, bool compressed);

// "host:port" → (host, port); the default port when there is none or it is not an integer.
std::pair<std::string, std::int32_t> parseHostPort(std::string_view hostport, std::int32_t defaultPort);

// The first frequency-like text of a comment ("145.800", "438,500"), or absent.
std::optional<std::string> parseQrg(std::string_view comment);

// Reads one TNC2 line ("SRC>DST,PATH:info"): uncompressed positions (with or without time
// stamp) and text messages with acks and rejects; anything else is "unsupported".
// Never fails, linear in the length of the line.
AprsParsedPacket parsePacket(std::string_view packet);

}  // namespace Aprs
}  // namespace velkor::shared
