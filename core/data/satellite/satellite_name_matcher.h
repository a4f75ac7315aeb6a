#pragma once
// How well a typed search text matches a satellite (NORAD number and name), in tiers where
// lower is better; on top of that, ranking a candidate list and picking the one satellite a
// text means. Pure functions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velkor::data::satellite {

struct Candidate {
  std::int32_t catalogNumber = 0;
  std::string name;

  bool operator==(const Candidate&) const = default;
};
std::string toString(const Candidate& candidate);

struct Unique {
  Candidate candidate;
  bool operator==(const Unique&) const = default;
};
struct Ambiguous {
  std::vector<Candidate> candidates;  // at least two, best first
  bool operator==(const Ambiguous&) const = default;
};
struct NotFound {
  bool operator==(const NotFound&) const = default;
};
using Resolution = std::variant<Unique, Ambiguous, NotFound>;
std::string toString(const Resolution& resolution);

struct SatelliteNameMatcher {
  static constexpr int TIER_NORAD = 0;        // the text is the catalogue number
  static constexpr int TIER_NAME_EXACT = 1;   // the whole name, or its part before "("
  static constexpr int TIER_NAME_PREFIX = 2;  // that part or the name begins with the text
  static constexpr int TIER_WORD = 3;         // a whole word of the name
  static constexpr int TIER_SUBSTRING = 4;    // anywhere in the name

  // Tiers 1 to 4; a text that reads as an integer never matches a name.
  static std::optional<int> nameTier(std::string_view query, std::string_view name);
  // Tiers 0 to 4: a number is compared with the catalogue number only.
  static std::optional<int> matchTier(std::string_view query, const Candidate& candidate);
  // Matching candidates by tier, then name length (UTF-16 units), then catalogue number.
  static std::vector<Candidate> rank(std::string_view query, const std::vector<Candidate>& candidates);
  // The best tier's candidates: one gives Unique, several Ambiguous, none NotFound.
  static Resolution resolve(std::string_view query, const std::vector<Candidate>& candidates);
};

}  // namespace velkor::data::satellite
