/*
 * Scores how well a search text matches a satellite's number or name, then ranks or resolves a
 * candidate list. The query and the name are both normalised first. A query that parses as a
 * 32-bit integer is compared only with the catalogue number; any other query is tried against the
 * name at falling strength: exact, prefix, whole word, then substring. matches records each hit's
 * tier with the name's UTF-16 length. rank and resolve sort those records the same way, and
 * resolve first drops every tier but the best.
 */
#include "core/data/satellite/satellite_name_matcher.h"

#include <algorithm>

#include "core/shared/text/text.h"
#include "core/shared/text/text_form.h"

namespace velkor::data::satellite {

namespace text = shared::text;

namespace {

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Trimmed, lower-cased, runs of ASCII spaces folded into one.
std::string normalise(std::string_view s) {
  // Only ASCII whitespace is folded after trimming, so "  AO  91 " becomes "ao 91".
  const std::string lower = text::toLower(text::trim(s));
  std::string out;
  out.reserve(lower.size());
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if (!isAsciiSpace(lower[i])) {
      out.push_back(lower[i]);
    } else if (i == 0 || !isAsciiSpace(lower[i - 1])) {
      out.push_back(' ');
    }
  }
  return out;
}

bool isWordChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Every byte of a non-ASCII character is >= 0x80, so it counts as a separator on both sides.
bool containsWord(std::string_view haystack, std::string_view word) {
  // Each occurrence is tried by restarting one byte past the last hit: for "so" in "also so", the
  // hit inside "also" fails its start check and the later one matches.
  for (std::size_t at = haystack.find(word); at != std::string_view::npos; at = haystack.find(word, at + 1)) {
    const std::size_t after = at + word.size();
    const bool startOk = at == 0 || !isWordChar(haystack[at - 1]);
    const bool endOk = after == haystack.size() || !isWordChar(haystack[after]);
    if (startOk && endOk) return true;
  }
  return false;
}

// nameTier on an already normalised query.
std::optional<int> tierOfNormalised(const std::string& q, std::string_view name) {
  // A query that reads as an integer gets no tier here, so "91" never name-matches "AO-91".
  if (q.empty() || text::parseInt32(q)) return std::nullopt;
  const std::string n = normalise(name);
  if (n.empty()) return std::nullopt;
  // The base is the raw name up to the first '(': for "ISS (ZARYA)" it normalises to "iss", so
  // "iss" is an exact match and "zarya" a whole-word match. Without '(' or with only blanks before
  // it, the whole name is used.
  std::string_view base = name.substr(0, name.find('('));
  if (base.size() == name.size() || text::isBlank(base)) base = name;
  const std::string b = normalise(base);
  if (n == q || b == q) return SatelliteNameMatcher::TIER_NAME_EXACT;
  if (b.starts_with(q) || n.starts_with(q)) return SatelliteNameMatcher::TIER_NAME_PREFIX;
  if (containsWord(n, q)) return SatelliteNameMatcher::TIER_WORD;
  if (n.find(q) != std::string::npos) return SatelliteNameMatcher::TIER_SUBSTRING;
  return std::nullopt;
}

std::optional<int> matchNormalised(const std::string& q, const Candidate& candidate) {
  if (q.empty()) return std::nullopt;
  if (const auto number = text::parseInt32(q)) {
    if (*number == candidate.catalogNumber) return SatelliteNameMatcher::TIER_NORAD;
    return std::nullopt;
  }
  return tierOfNormalised(q, candidate.name);
}

struct Scored {
  Candidate candidate;
  int tier;
  std::size_t nameLength;
};

std::vector<Scored> matches(std::string_view query, const std::vector<Candidate>& candidates) {
  const std::string q = normalise(query);
  std::vector<Scored> found;
  for (const Candidate& c : candidates) {
    // Length is taken from the raw name, not the normalised one.
    if (const auto tier = matchNormalised(q, c)) found.push_back(Scored{c, *tier, text::utf16Length(c.name)});
  }
  return found;
}

void sortByLengthThenNumber(std::vector<Scored>& list) {
  // The stable sort keeps input order among candidates tied on tier, length and number.
  std::stable_sort(list.begin(), list.end(), [](const Scored& a, const Scored& b) {
    if (a.tier != b.tier) return a.tier < b.tier;
    if (a.nameLength != b.nameLength) return a.nameLength < b.nameLength;
    return a.candidate.catalogNumber < b.candidate.catalogNumber;
  });
}

}  // namespace

std::string toString(const Candidate& candidate) {
  return "Candidate(catalogNumber=" + std::to_string(candidate.catalogNumber) + ", name=" + candidate.name + ")";
}

std::string toString(const Resolution& resolution) {
  // Ambiguous prints its candidates through listText; anything neither Unique nor Ambiguous prints
  // as NotFound.
  if (const auto* u = std::get_if<Unique>(&resolution)) return "Unique(candidate=" + toString(u->candidate) + ")";
  if (const auto* a = std::get_if<Ambiguous>(&resolution))
    return "Ambiguous(candidates=" + shared::text::listText(a->candidates) + ")";
  return "NotFound";
}

std::optional<int> SatelliteNameMatcher::nameTier(std::string_view query, std::string_view name) {
  return tierOfNormalised(normalise(query), name);
}

std::optional<int> SatelliteNameMatcher::matchTier(std::string_view query, const Candidate& candidate) {
  return matchNormalised(normalise(query), candidate);
}

std::vector<Candidate> SatelliteNameMatcher::rank(std::string_view query, const std::vector<Candidate>& candidates) {
  std::vector<Scored> found = matches(query, candidates);
  sortByLengthThenNumber(found);
  std::vector<Candidate> result;
  result.reserve(found.size());
  for (Scored& s : found) result.push_back(std::move(s.candidate));
  return result;
}

Resolution SatelliteNameMatcher::resolve(std::string_view query, const std::vector<Candidate>& candidates) {
  std::vector<Scored> found = matches(query, candidates);
  if (found.empty()) return NotFound{};
  // found is non-empty here, so the iterator from min_element can be dereferenced.
  const int best = std::min_element(found.begin(), found.end(), [](const Scored& a, const Scored& b) {
                     return a.tier < b.tier;
                   })->tier;
  // Only the best tier survives: with hits at tiers 1, 3 and 1, the two tier-1 candidates form an
  // Ambiguous ordered as rank would order them.
  std::erase_if(found, [best](const Scored& s) { return s.tier != best; });
  sortByLengthThenNumber(found);
  if (found.size() == 1) return Unique{std::move(found.front().candidate)};
  Ambiguous ambiguous;
  for (Scored& s : found) ambiguous.candidates.push_back(std::move(s.candidate));
  return ambiguous;
}

}  // namespace velkor::data::satellite
