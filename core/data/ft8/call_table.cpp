// Hashed calls back to names. Example: after "CQ PJ4/W9XYZ" was heard, "K1ABC <H22:n> -11"
// (n = hash22("PJ4/W9XYZ")) reads "K1ABC <PJ4/W9XYZ> -11".
#include "core/data/ft8/call_table.h"

#include <algorithm>

#include "core/data/ft8/ft8_protocol.h"
#include "core/shared/text/text.h"

namespace velkor::data::ft8 {

namespace {

// Strips one bracket pair only when both ends have one; "<K1ABC" stays as it is.
std::string_view unbracketed(std::string_view w) {
  if (w.size() >= 2 && w.front() == '<' && w.back() == '>') return w.substr(1, w.size() - 2);
  return w;
}

constexpr std::string_view CALL_CHARS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/";  // of a call in full

bool isLocatorOrAck(std::string_view w) {
  const bool locator = w.size() == 4 && w[0] >= 'A' && w[0] <= 'R' && w[1] >= 'A' && w[1] <= 'R' &&
                       Ft8Protocol::isDigit(w[2]) && Ft8Protocol::isDigit(w[3]);
  // These are excluded because a locator such as "FN42", or "RR73", would otherwise pass the
  // letter-and-digit test of isCall.
  return locator || w == "RR73";
}

// A call as it travels in full: a standard call (with or without /P, /R), or one that only
// the nonstandard-call message carries ("PJ4/K1ABC", "YW18FIFA"): 3 to 11 call characters with
// a letter and a digit, and no locator.
bool isCall(std::string_view w) {
  // This is the one-element flag array that pack28 requires; the /P, /R flag it sets is not needed
  // here.
  int ip[1] = {0};
  // Values at or past NTOKENS + MAX22 come only from the standard-call encoding, so any standard
  // call, with or without /P or /R, is accepted at once.
  if (Ft8Protocol::pack28(w, ip) >= Ft8Protocol::NTOKENS + Ft8Protocol::MAX22) return true;
  if (w.size() < 3 || w.size() > 11 || isLocatorOrAck(w)) return false;
  bool letter = false, digit = false;
  for (char c : w) {
    if (CALL_CHARS.find(c) == std::string_view::npos) return false;
    letter = letter || Ft8Protocol::isLetter(c);
    digit = digit || Ft8Protocol::isDigit(c);
  }
  return letter && digit;
}

}  // namespace

std::int32_t Ft8CallTable::hashOf(std::string_view call, int bits) { return Ft8Protocol::hash22(call) >> (22 - bits); }

void Ft8CallTable::remember(std::string_view call) {
  const std::string u = shared::text::toUpperAscii(shared::text::trim(unbracketed(shared::text::trim(call))));
  if (u.empty() || !isCall(u)) return;
  // Dropping an earlier copy first makes a repeat move to the front instead of appearing twice;
  // pop_back then sheds the least recently seen call.
  std::erase_if(calls_, [&](const Entry& e) { return e.call == u; });
  calls_.insert(calls_.begin(), Entry{u, Ft8Protocol::hash22(u)});
  if (calls_.size() > MAX_CALLS) calls_.pop_back();
}

void Ft8CallTable::learnFrom(std::string_view message) {
  std::size_t i = 0;
  while (i < message.size()) {
    // Words split on single spaces. Runs of spaces give empty words, which are skipped, and the
    // last word ends at the message end, which also ends the loop.
    const std::size_t end = std::min(message.find(' ', i), message.size());
    if (end > i) remember(message.substr(i, end - i));
    i = end + 1;
  }
}

std::optional<std::string> Ft8CallTable::callFor(int bits, std::int32_t hash) const {
  if (bits != 22 && bits != 12 && bits != 10) return std::nullopt;
  // The scan starts from the most recent call, so of two calls whose shortened hashes collide, the
  // more recently seen one wins.
  for (const Entry& e : calls_)
    if ((e.hash22 >> (22 - bits)) == hash) return e.call;
  return std::nullopt;
}

std::optional<Ft8CallTable::HashRef> Ft8CallTable::readPlaceholder(std::string_view w) {
  // The shortest accepted shape is seven characters: "<H22:n>" with one digit.
  if (w.size() < 7 || !w.starts_with("<H") || w[4] != ':' || w.back() != '>') return std::nullopt;
  const std::string_view width = w.substr(2, 2);
  const int bits = width == "22" ? 22 : width == "12" ? 12 : width == "10" ? 10 : 0;
  const std::string_view digits = w.substr(5, w.size() - 6);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), Ft8Protocol::isDigit)) return std::nullopt;
  const auto value = shared::text::parseInt32(digits);
  // Rejects widths other than 22, 12 and 10, and values that do not fit the width, so "<H10:1024>"
  // fails.
  if (bits == 0 || !value || *value < 0 || *value >= (1 << bits)) return std::nullopt;
  return HashRef{bits, *value};
}

bool Ft8CallTable::names(std::string_view word, std::string_view call) {
  // Both sides are upper-cased, but only the call is trimmed; an empty call names nothing.
  const std::string me = shared::text::toUpperAscii(shared::text::trim(call));
  if (me.empty()) return false;
  const std::string w = shared::text::toUpperAscii(word);
  if (unbracketed(w) == me) return true;
  const auto ref = readPlaceholder(w);
  // Only the shortened hash is compared, so another call that shares it is named too.
  return ref && hashOf(me, ref->bits) == ref->hash;
}

std::string Ft8CallTable::resolve(std::string_view message) const {
  std::string out;
  std::size_t i = 0;
  while (i < message.size()) {
    // Each "<H" up to the next '>' is one token; tokens that are malformed, or whose call is
    // unknown, are copied unchanged.
    const std::size_t open = message.find("<H", i);
    const std::size_t close = open == std::string_view::npos ? open : message.find('>', open);
    // Once no further "<H"…'>' pair is found, the rest is copied whole after the loop.
    if (close == std::string_view::npos) break;
    out.append(message.substr(i, open - i));
    const std::string_view token = message.substr(open, close - open + 1);
    const auto ref = readPlaceholder(token);
    const auto call = ref ? callFor(ref->bits, ref->hash) : std::nullopt;
    if (call)
      out += "<" + *call + ">";
    else
      out.append(token);
    i = close + 1;
  }
  out.append(message.substr(std::min(i, message.size())));
  return out;
}

}  // namespace velkor::data::ft8
