#pragma once
// Reads downloaded two-line or three-line element text into records.
// Never throws on malformed text: sets that fail a check are left out, and a text without a
// usable set gives an empty list. Stateless; any thread.

#include <string_view>
#include <vector>

#include "core/data/satellite/tle/tle_record.h"

namespace velkor::data::satellite::tle {

class TleTextParser {
 public:
  TleTextParser() = delete;

  // Lines are separated by LF (a CR alone does not separate). A set is a line beginning with
  // "1 " followed by one beginning with "2 ", optionally preceded by its name line; sets with
  // the same catalogue number collapse into the last one, at the first one's position.
  static std::vector<TleRecord> parse(std::string_view text);
};

}  // namespace velkor::data::satellite::tle
