/*
 * Builds ADIF log exports from QSO records. exportRecords picks the ADI or ADX writer, and each
 * writer walks the records in order, skips those with a blank callsign, and turns the epoch time
 * into UTC date and time text through utcParts. ADI values pass through sanitize and are written
 * by field with a length prefix, while ADX values are escaped by xmlText inside element. formatMhz
 * gives the frequency in both forms, and suggestFilename reuses the same date and time text.
 */
#include "core/shared/qso_exporter.h"

#include <cmath>

#include "core/shared/text/text.h"

namespace velkor::shared {
namespace {

constexpr std::int64_t MS_PER_DAY = 86'400'000;
constexpr std::int64_t HZ_PER_MHZ = 1'000'000;
constexpr std::string_view NO_REPORT = "-99";

// The sign takes one of the width's places, so pad(-5, 4) gives "-005"; a value already wider than
// the width is left whole, so pad(12345, 4) gives "12345".
std::string pad(std::int64_t value, std::size_t width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  const std::size_t room = value < 0 ? (width > 0 ? width - 1 : 0) : width;
  if (digits.size() < room) digits.insert(0, room - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

struct UtcParts {
  std::int64_t year, month, day, hour, minute, second;
};

// Civil date from days since 1970-01-01 (proleptic Gregorian), valid for every int64 input.
UtcParts utcParts(std::int64_t epochMs) {
  std::int64_t days = epochMs / MS_PER_DAY;
  std::int64_t msOfDay = epochMs % MS_PER_DAY;
  // Integer division truncates toward zero, so a time before 1970 leaves a negative remainder.
  // Stepping one day back brings msOfDay into 0..86399999: epochMs -1 becomes days -1 and msOfDay
  // 86399999, which is 23:59:59 on 1969-12-31.
  if (msOfDay < 0) {
    msOfDay += MS_PER_DAY;
    --days;
  }
  // Shifting by 719468 puts day 0 on 0000-03-01, and eras are 400-year blocks of 146097 days.
  // Counting the year from March puts the leap day last. Worked through for days 0: z 719468, era
  // 4, doe 135080, yoe 369, doy 306, mp 10, day 1, month 1, year 369 + 1600 + 1 = 1970.
  const std::int64_t z = days + 719468;
  // For negative z, subtracting 146096 turns the truncating division into a floor, so the era
  // stays correct before year 0.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2);
  // Milliseconds are dropped and not rounded, so 08:05:09.999 is written as 080509.
  const std::int64_t seconds = msOfDay / 1000;
  return {year, month, day, seconds / 3600, seconds / 60 % 60, seconds % 60};
}

std::string dateText(const UtcParts& p) { return pad(p.year, 4) + pad(p.month, 2) + pad(p.day, 2); }
std::string timeText(const UtcParts& p) { return pad(p.hour, 2) + pad(p.minute, 2) + pad(p.second, 2); }

bool present(const std::optional<std::string>& v) { return v && !text::isBlank(*v); }
// A stored "-99" marks a missing report, so it is left out in the same way as a blank report.
bool hasReport(const std::string& r) { return !text::isBlank(r) && r != NO_REPORT; }

// Every ADI value: printable ASCII only, so each declared length is the byte count that readers
// skip, and never the tag brackets that a reader scanning for "<" would take as the next field.
std::string sanitize(std::string_view v) {
  // Tab, CR, LF and every byte of a multi-byte UTF-8 character fall outside 0x20..0x7E and are
  // dropped. Surrounding spaces are then trimmed, so "  Zürich " becomes "Zrich".
  std::string out;
  for (char c : v) {
    if (c >= 0x20 && c <= 0x7E && c != '<' && c != '>') out += c;
  }
  const std::size_t first = out.find_first_not_of(' ');
  // A value holding only spaces, or nothing printable, comes back empty.
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

bool isXmlChar(char32_t cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
         (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Element text: characters XML 1.0 forbids are dropped, markup characters escaped, and a CR
// written as a reference so that a reader's line-end normalisation does not change it.
std::string xmlText(std::string_view v) {
  std::string out;
  // The text is made valid UTF-8 first so that the walk sees whole code points. The loop has no
  // step of its own: decodeUtf8 must move pos past each code point.
  const std::string valid = text::sanitizeUtf8(v);
  for (std::size_t pos = 0; pos < valid.size();) {
    const char32_t cp = text::decodeUtf8(valid, pos);
    if (cp == '&') {
      out += "&amp;";
    } else if (cp == '<') {
      out += "&lt;";
    } else if (cp == '>') {
      out += "&gt;";
    } else if (cp == '\r') {
      out += "&#xD;";
    } else if (isXmlChar(cp)) {
      text::appendUtf8(out, cp);
    }
  }
  return out;
}

std::string modeOrFt8(const std::string& mode, bool adi) {
  // ADI sanitizes before the blank test, so a mode made only of dropped characters also falls back
  // to FT8. ADX keeps the raw mode, and element escapes it.
  std::string m = adi ? sanitize(mode) : mode;
  return text::isBlank(m) ? "FT8" : m;
}

void field(std::string& out, std::string_view name, const std::string& value) {
  out += '<';
  out += name;
  out += ':';
  out += std::to_string(value.size());  // ASCII: bytes, characters and UTF-16 units agree
  out += '>';
  out += value;
  out += '\n';
}

void element(std::string& out, std::string_view name, std::string_view value) {
  out += "      <";
  out += name;
  out += '>';
  out += xmlText(value);
  out += "</";
  out += name;
  out += ">\n";
}

std::string optionalText(const std::optional<std::string>& v) { return v ? *v : "null"; }

}  // namespace

std::string toString(const QsoRecord& r) {
  return "QsoRecord(callsign=" + r.callsign + ", grid=" + optionalText(r.grid) + ", reportSent=" + r.reportSent +
         ", reportReceived=" + r.reportReceived + ", bandName=" + r.bandName + ", freqHz=" + std::to_string(r.freqHz) +
         ", mode=" + r.mode + ", qsoTime=" + std::to_string(r.qsoTime) +
         ", isComplete=" + (r.isComplete ? "true" : "false") + ", operator=" + optionalText(r.operator_) +
         ", myGrid=" + optionalText(r.myGrid) + ", comment=" + optionalText(r.comment) + ")";
}

namespace QsoExporter {

std::string formatMhz(std::int64_t freqHz) {
  // Through a double, as the frequency is shown elsewhere; exact below 2^52 Hz.
  const double mhz = static_cast<double>(freqHz) / HZ_PER_MHZ;
  const std::int64_t n = text::saturatingToInt64(std::nearbyint(mhz * HZ_PER_MHZ));
  // The magnitude is taken in unsigned arithmetic so that the most negative int64 can be negated.
  const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  const std::uint64_t whole = magnitude / HZ_PER_MHZ;
  const std::uint64_t rest = magnitude % HZ_PER_MHZ;
  std::string out = (n < 0 ? "-" : "") + std::to_string(whole);
  // The remainder is padded to six digits, and then its trailing zeros are cut. For 14074000:
  // whole 14, rest 74000, padded "074000", cut to "074", giving "14.074". For 7000000 the rest is
  // 0, so there is no fraction at all.
  if (rest != 0) {
    std::string frac = std::to_string(rest);
    frac.insert(0, 6 - frac.size(), '0');
    frac.erase(frac.find_last_not_of('0') + 1);
    out += "." + frac;
  }
  return out;
}

std::string exportAdif(const std::vector<QsoRecord>& records) {
  std::string out;
  out.reserve(128 + records.size() * 200);
  out += "Velkor QSO log export (ADIF ";
  out += ADIF_VERSION;
  out += ")\n<adif_ver:5>";
  out += ADIF_VERSION;
  out += "\n<programid:6>Velkor\n<EOH>\n";
  for (const auto& r : records) {
    // A record with a blank callsign is skipped outright; it leaves no empty record behind it.
    if (text::isBlank(r.callsign)) continue;
    const UtcParts t = utcParts(r.qsoTime);
    field(out, "call", sanitize(r.callsign));
    if (present(r.grid)) field(out, "gridsquare", sanitize(*r.grid));
    if (hasReport(r.reportSent)) field(out, "rst_sent", sanitize(r.reportSent));
    if (hasReport(r.reportReceived)) field(out, "rst_rcvd", sanitize(r.reportReceived));
    field(out, "band", sanitize(r.bandName));
    field(out, "freq", formatMhz(r.freqHz));
    field(out, "mode", modeOrFt8(r.mode, true));
    field(out, "qso_date", dateText(t));
    field(out, "time_on", timeText(t));
    if (r.isComplete) field(out, "qso_complete", "Y");
    // Both fields carry the same sanitized own callsign.
    if (present(r.operator_)) {
      const std::string op = sanitize(*r.operator_);
      field(out, "operator", op);
      field(out, "station_callsign", op);
    }
    if (present(r.myGrid)) field(out, "my_gridsquare", sanitize(*r.myGrid));
    // The blank test comes after sanitizing, so a comment of only non-ASCII text is left out
    // rather than written as a zero-length field.
    if (r.comment) {
      const std::string comment = sanitize(*r.comment);
      if (!comment.empty()) field(out, "comment", comment);
    }
    out += "<EOR>\n";
  }
  return out;
}

std::string exportXml(const std::vector<QsoRecord>& records) {
  std::string out;
  out.reserve(256 + records.size() * 400);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX>\n  <HEADER>\n    <ADIF_VER>";
  out += ADIF_VERSION;
  out += "</ADIF_VER>\n    <PROGRAMID>Velkor</PROGRAMID>\n  </HEADER>\n  <RECORDS>\n";
  for (const auto& r : records) {
    if (text::isBlank(r.callsign)) continue;
    const UtcParts t = utcParts(r.qsoTime);
    out += "    <RECORD>\n";
    // ADX values are not sanitized: element escapes them, so non-ASCII callsigns and comments
    // survive here but are stripped in ADI.
    element(out, "CALL", r.callsign);
    if (present(r.grid)) element(out, "GRIDSQUARE", *r.grid);
    element(out, "BAND", r.bandName);
    element(out, "FREQ", formatMhz(r.freqHz));
    element(out, "MODE", modeOrFt8(r.mode, false));
    element(out, "QSO_DATE", dateText(t));
    element(out, "TIME_ON", timeText(t));
    if (present(r.operator_)) {
      element(out, "STATION_CALLSIGN", *r.operator_);
      element(out, "OPERATOR", *r.operator_);
    }
    if (present(r.myGrid)) element(out, "MY_GRIDSQUARE", *r.myGrid);
    if (hasReport(r.reportSent)) element(out, "RST_SENT", r.reportSent);
    if (hasReport(r.reportReceived)) element(out, "RST_RCVD", r.reportReceived);
    // COMMENT_INTL is the form that holds full UTF-8, so the comment goes in without the ASCII
    // filtering that ADI applies.
    if (present(r.comment)) element(out, "COMMENT_INTL", *r.comment);
    if (r.isComplete) element(out, "QSO_COMPLETE", "Y");
    out += "    </RECORD>\n";
  }
  out += "  </RECORDS>\n</ADX>\n";
  return out;
}

std::string exportRecords(const std::vector<QsoRecord>& records, std::string_view format) {
  return format == FORMAT_XML ? exportXml(records) : exportAdif(records);
}

std::string suggestFilename(std::string_view format, std::int64_t nowMs) {
  const UtcParts t = utcParts(nowMs);
  // Uses the same UTC text as the records, so a nowMs before 1970 still gives a valid date.
  return "Velkor_QSO_" + dateText(t) + "_" + timeText(t) + "." +
         std::string(format == FORMAT_XML ? FORMAT_XML : FORMAT_ADIF);
}

}  // namespace QsoExporter
}  // namespace velkor::shared
