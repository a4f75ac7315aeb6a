#pragma once
// QSO log export as ADIF 3.1.4: the tagged text form (ADI) and the XML form (ADX).
// Pure functions over their arguments; safe on any thread; nothing throws.
// Whatever the record holds, ADI fields never contain "<", ">" or line breaks and ADX is
// well-formed XML.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::shared {

struct QsoRecord {
  std::string callsign;
  std::optional<std::string> grid;
  std::string reportSent;      // "-99": none
  std::string reportReceived;  // "-99": none
  std::string bandName;
  std::int64_t freqHz = 0;
  std::string mode;          // blank: FT8
  std::int64_t qsoTime = 0;  // epoch milliseconds, UTC
  bool isComplete = false;
  std::optional<std::string> operator_;  // own callsign ("operator" is a C++ keyword)
  std::optional<std::string> myGrid;
  std::optional<std::string> comment;

  bool operator==(const QsoRecord&) const = default;
};
std::string toString(const QsoRecord& r);

namespace QsoExporter {

inline constexpr std::string_view FORMAT_ADIF = "adi";
inline constexpr std::string_view FORMAT_XML = "xml";
inline constexpr std::string_view ADIF_VERSION = "3.1.4";

// ADX when `format` is exactly "xml", otherwise ADI. Records with a blank callsign are left out.
std::string exportRecords(const std::vector<QsoRecord>& records, std::string_view format);
std::string exportAdif(const std::vector<QsoRecord>& records);
std::string exportXml(const std::vector<QsoRecord>& records);

// 14074000 -> "14.074", 7000000 -> "7", 1 -> "0.000001", -1 -> "-0.000001".
std::string formatMhz(std::int64_t freqHz);

// "Velkor_QSO_20250301_080509.adi" (UTC); extension "xml" only for the format "xml".
std::string suggestFilename(std::string_view format, std::int64_t nowMs);

}  // namespace QsoExporter
}  // namespace velkor::shared
