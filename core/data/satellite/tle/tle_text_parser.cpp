/*
 * Splits the text on LF and trims each line's end, then slides a two-line window looking for a "1
 * " line followed by a "2 " line. The line before such a pair becomes its name unless it is blank
 * or itself an element line. A pair must pass the length, catalogue and full element-parse checks.
 * A map from catalogue number to list position makes later duplicates overwrite earlier ones in
 * place.
 */
#include "core/data/satellite/tle/tle_text_parser.h"

#include <stdexcept>
#include <unordered_map>

#include "core/data/satellite/predict/element_text.h"
#include "core/shared/text/text.h"

namespace velkor::data::satellite::tle {

namespace text = velkor::shared::text;

namespace {

bool startsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

bool isElementLine(std::string_view line) { return startsWith(line, "1 ") || startsWith(line, "2 "); }

// Catalogue columns 3-7 of line 1, trimmed.
std::string catalogColumns(std::string_view line1) {
  const std::string_view head = line1.substr(0, 7);
  // For ASCII text, bytes 2 to 6 are the columns. Otherwise the slice counts UTF-16 units, so a
  // multibyte character before or inside the columns is not cut apart.
  if (predict::isAscii(head)) return std::string(predict::trimElementText(line1.substr(2, 5)));
  return std::string(predict::trimElementText(text::utf16Slice(line1, 2, 7)));
}

std::vector<std::string_view> splitLines(std::string_view body) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t lf = body.find('\n', start);
    const std::string_view line =
        body.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
    // Trailing CRs belong to the whitespace that is trimmed; leading blanks stay, so an
    // indented "1 " is never an element line.
    lines.push_back(predict::trimElementTextEnd(line));
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return lines;
}

}  // namespace

std::vector<TleRecord> TleTextParser::parse(std::string_view body) {
  const std::vector<std::string_view> lines = splitLines(body);
  std::vector<TleRecord> records;
  std::unordered_map<std::int32_t, std::size_t> positionByNorad;

  std::size_t i = 0;
  // A lone last line cannot start a set, so two lines must remain. A non-matching pair advances by
  // one, so a set after a stray line is still found.
  while (i + 1 < lines.size()) {
    const std::string_view line1 = lines[i];
    const std::string_view line2 = lines[i + 1];
    if (!startsWith(line1, "1 ") || !startsWith(line2, "2 ")) {
      ++i;
      continue;
    }
    std::string name;
    if (i >= 1) {
      const std::string_view trimmed = predict::trimElementText(lines[i - 1]);
      if (!trimmed.empty() && !isElementLine(trimmed)) name = std::string(trimmed);
    }
    const std::string catalog = catalogColumns(line1);
    // Catalogue text "25544" gives the name "NORAD 25544". The name is built before the checks,
    // from the raw columns.
    if (name.empty()) name = "NORAD " + catalog;

    i += 2;
    if (predict::elementTextLength(line1) < 69 || predict::elementTextLength(line2) < 69) continue;
    const auto number = text::parseInt32(catalog);
    // Letters or "00000" reject the set. The stored number comes from the full element parse
    // below, not from this text.
    if (!number || *number < 1) continue;
    std::int32_t norad = 0;
    try {
      norad = predict::TleElements::parse(name, line1, line2).catalogNumber();
    } catch (const std::invalid_argument&) {
      continue;
    }
    TleRecord record{std::move(name), norad, std::string(line1), std::string(line2)};
    // For sets with numbers 5, 7 and then 5 again, the result is [second 5, 7]: the later set
    // replaces the earlier one at its original position.
    const auto [it, inserted] = positionByNorad.try_emplace(norad, records.size());
    if (inserted) {
      records.push_back(std::move(record));
    } else {
      records[it->second] = std::move(record);
    }
  }
  return records;
}

}  // namespace velkor::data::satellite::tle
