// The 28-bit call field of the standard message, the call hashes and the 58-bit call text.
// Examples: "K1ABC" -> 10214965, "CQ DX" -> 1135, "<PJ4/K1ABC>" -> 2063592 + hash22.
#include <stdexcept>

#include "core/data/ft8/ascii_text.h"
#include "core/data/ft8/ft8_protocol.h"
#include "core/shared/text/text.h"

namespace velkor::data::ft8 {

namespace {

// These are the digit alphabets of the six standard-call positions. A character's index is its
// value, so a space is 0 wherever a position allows one.
constexpr std::string_view A1 = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";           // call position 1
constexpr std::string_view A2 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";            // call position 2
constexpr std::string_view A3 = "0123456789";                                      // call position 3
constexpr std::string_view A4 = " ABCDEFGHIJKLMNOPQRSTUVWXYZ";                     // call positions 4-6
// Holds 38 characters; hashes and 58-bit texts read 11 of them as a base-38 number.
constexpr std::string_view HASH_CHARS = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/";  // hash and 58-bit text
constexpr std::uint64_t HASH_MULTIPLIER = 47055833459ULL;                          // hash product constant
constexpr std::int32_t CQ_NUMBER_BASE = 3;                                         // "CQ nnn" = 3 + nnn
constexpr std::int32_t CQ_LETTERS_BASE = 1003;                                     // "CQ xxxx" = 1003 + base-27 letters
// 1003 + 27^4 = 532444, so the four base-27 letters fill the values up to 532443.
constexpr std::int32_t CQ_LETTERS_END = 532444;  // first unassigned value after the CQ forms
constexpr std::string_view TOKENS[] = {"DE", "QRZ", "CQ"};

bool allDigits(std::string_view s) {
  for (char c : s)
    if (!Ft8Protocol::isDigit(c)) return false;
  return !s.empty();
}

bool allUpperLetters(std::string_view s) {
  for (char c : s)
    if (c < 'A' || c > 'Z') return false;
  return !s.empty();
}

// Word of 3..11 characters made only of hash characters (no spaces): what a hash may carry.
bool hashable(std::string_view s) {
  if (s.size() < 3 || s.size() > 11) return false;
  for (char c : s)
    if (c == ' ' || HASH_CHARS.find(c) == std::string_view::npos) return false;
  return true;
}

// Standard call value of an upper-case call without suffix, or -1.
std::int32_t standardCallValue(std::string s) {
  // A "3DA0" prefix shrinks to "3D0", and "3X" before a letter becomes "Q", so these calls fit the
  // six positions; for example "3XA7A" becomes "QA7A". unpack28 turns them back.
  if (s.size() > 4 && s.size() <= 7 && s.starts_with("3DA0")) {
    s = "3D0" + s.substr(4);
  } else if (s.size() >= 4 && s.size() <= 7 && s.starts_with("3X") && Ft8Protocol::isLetter(s[2])) {
    s = "Q" + s.substr(2);
  }
  std::string six;
  // The digit must sit in position 3. A call with its digit second gets a leading space, so
  // "K1ABC" becomes " K1ABC".
  if (s.size() >= 3 && s.size() <= 6 && Ft8Protocol::isDigit(s[2])) {
    six = s;
  } else if (s.size() >= 2 && s.size() <= 5 && Ft8Protocol::isDigit(s[1])) {
    six = " " + s;
  } else {
    return -1;
  }
  six.resize(6, ' ');
  const std::string_view alphabets[6] = {A1, A2, A3, A4, A4, A4};
  const std::int32_t radix[6] = {37, 36, 10, 27, 27, 27};
  std::int64_t v = 0;
  // The radix is mixed, 37·36·10·27·27·27. " K1ABC" gives the digits 0,20,1,1,2,3 and v = 3957069,
  // which is then placed after the token and hash ranges.
  for (int i = 0; i < 6; ++i) {
    const auto d = alphabets[i].find(six[static_cast<std::size_t>(i)]);
    // A character outside its position's alphabet, such as a letter in position 3, rejects the
    // call.
    if (d == std::string_view::npos) return -1;
    v = v * radix[i] + static_cast<std::int64_t>(d);
  }
  return static_cast<std::int32_t>(Ft8Protocol::NTOKENS + Ft8Protocol::MAX22 + v);
}

// Matches "[A-Z0-9]?[A-Z0-9][0-9][A-Z][A-Z0-9]?[A-Z]?" against the whole text.
bool matchesStandardPattern(std::string_view s) {
  auto alnum = [](char c) { return (c >= 'A' && c <= 'Z') || Ft8Protocol::isDigit(c); };
  auto digit = [](char c) { return Ft8Protocol::isDigit(c); };
  auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
  for (int lead = 0; lead <= 1; ++lead) {
    std::size_t p = 0;
    if (lead) {
      if (s.empty() || !alnum(s[0])) continue;
      p = 1;
    }
    if (s.size() < p + 3 || !alnum(s[p]) || !digit(s[p + 1]) || !letter(s[p + 2])) continue;
    std::string_view tail = s.substr(p + 3);
    // Remaining: [A-Z0-9]?[A-Z]?
    if (tail.empty()) return true;
    if (tail.size() == 1 && alnum(tail[0])) return true;
    if (tail.size() == 2 && alnum(tail[0]) && letter(tail[1])) return true;
  }
  return false;
}

}  // namespace

// Tries these in order: the bare tokens, the CQ forms, a bracketed call as a hash, a standard call
// with an optional /P or /R, and a compound call as a hash; anything else answers -1. ip[0] ends
// as 1 only for a standard call with a suffix, and an empty span throws.
std::int32_t Ft8Protocol::pack28(std::string_view callsign, std::span<int> ip) {
  if (ip.empty()) throw std::out_of_range("pack28 needs a one-element flag array");
  ip[0] = 0;
  // Tokens are compared before upper-casing, so a lower-case "cq" matches no form and answers -1.
  for (std::int32_t i = 0; i < 3; ++i)
    if (callsign == TOKENS[i]) return i;
  const std::string u = shared::text::toUpperAscii(callsign);
  if (u.starts_with("CQ ")) {
    const std::string r = std::string(shared::text::trim(std::string_view(u).substr(3)));
    if (r.size() == 3 && allDigits(r)) return CQ_NUMBER_BASE + (r[0] - '0') * 100 + (r[1] - '0') * 10 + (r[2] - '0');
    if (r.size() >= 1 && r.size() <= 4 && allUpperLetters(r)) {
      std::int32_t v = 0;
      // Letters count in base 27 with A = 1, so "AA" = 28 and packs to 1031.
      for (char c : r) v = v * 27 + (c - 'A' + 1);
      return CQ_LETTERS_BASE + v;
    }
  }
  // "<CALL>" is sent as the hash of CALL, as every FT8 program does.
  if (u.size() >= 2 && u.front() == '<' && u.back() == '>') {
    const std::string inner = u.substr(1, u.size() - 2);
    // A bracketed text that is not 3 to 11 hash characters answers -1.
    return hashable(inner) ? NTOKENS + hash22(inner) : -1;
  }
  std::string y = u;
  if (u.ends_with("/P") || u.ends_with("/R")) {
    ip[0] = 1;
    y = u.substr(0, u.size() - 2);
  }
  if (y.size() >= 3) {
    const std::int32_t v = standardCallValue(y);
    if (v >= 0) return v;
  }
  // Only compound calls ("PJ4/K1ABC") travel as a hash; an ordinary word is not a call.
  if (u.find('/') != std::string::npos && hashable(y)) {
    // Clears the suffix flag; the hash that follows is of y, with any /P or /R removed.
    ip[0] = 0;
    return NTOKENS + hash22(y);
  }
  ip[0] = 0;
  return -1;
}

// Walks the value ranges in packing order. Negative values and the gap below NTOKENS read "<?>",
// and hashes come back as "<H22:n>" placeholders. A nonzero ip appends "/R" when i3 is 1, and "/P"
// otherwise.
std::string Ft8Protocol::unpack28(std::int32_t n28, int ip, int i3) {
  if (n28 < 0) return "<?>";
  if (n28 < 3) return std::string(TOKENS[n28]);
  if (n28 < CQ_LETTERS_BASE) {
    // Three digits with their leading zeros ("CQ 005"), as sent and as other programs show it.
    std::string digits = std::to_string(n28 - CQ_NUMBER_BASE);
    digits.insert(0, 3 - digits.size(), '0');
    return "CQ " + digits;
  }
  if (n28 < CQ_LETTERS_END) {
    const std::int32_t c = n28 - CQ_LETTERS_BASE;
    std::string four;
    // 19683 and 729 are 27^3 and 27^2. Zero digits become spaces and are trimmed, so "DX" comes
    // back from "  DX".
    four += A4[static_cast<std::size_t>((c / 19683) % 27)];
    four += A4[static_cast<std::size_t>((c / 729) % 27)];
    four += A4[static_cast<std::size_t>((c / 27) % 27)];
    four += A4[static_cast<std::size_t>(c % 27)];
    return "CQ " + trimSpaces(four);
  }
  if (n28 < NTOKENS) return "<?>";
  if (n28 < NTOKENS + MAX22) return "<H22:" + std::to_string(n28 - NTOKENS) + ">";
  const std::int32_t v = n28 - NTOKENS - MAX22;
  std::string six;
  // 7085880 = 36·10·27^3 and 196830 = 10·27^3 are the place values of positions 1 and 2. For
  // example, v = 3957069 reads " K1ABC", which is trimmed to "K1ABC".
  six += A1[static_cast<std::size_t>((v / 7085880) % 37)];
  six += A2[static_cast<std::size_t>((v / 196830) % 36)];
  six += A3[static_cast<std::size_t>((v / 19683) % 10)];
  six += A4[static_cast<std::size_t>((v / 729) % 27)];
  six += A4[static_cast<std::size_t>((v / 27) % 27)];
  six += A4[static_cast<std::size_t>(v % 27)];
  std::string call = trimSpaces(six);
  if (call.starts_with("3D0") && call.size() > 3 && isLetter(call[3])) {
    call = "3DA0" + call.substr(3);
  } else if (call.starts_with("Q") && call.size() > 1 && isLetter(call[1])) {
    call = "3X" + call.substr(1);
  }
  if (ip != 0) call += (i3 == 1) ? "/R" : "/P";
  return call;
}

// Reads the first 11 characters, right-padded with spaces, as a base-38 number, which fits in 64
// bits. It multiplies that number modulo 2^64 and keeps the top 22 bits through the shift by 42.
// Any character outside HASH_CHARS answers 0.
std::int32_t Ft8Protocol::hash22(std::string_view callsign) {
  const std::string u = shared::text::toUpperAscii(shared::text::trim(callsign));
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < 11; ++i) {
    std::size_t d = 0;  // padding is a space, index 0
    if (i < u.size()) {
      d = HASH_CHARS.find(u[i]);
      if (d == std::string_view::npos) return 0;
    }
    n = n * 38 + d;
  }
  return static_cast<std::int32_t>((n * HASH_MULTIPLIER) >> 42);
}

// These are the top 12 and 10 bits of the 22-bit hash, the same values hashOf gives.
std::int32_t Ft8Protocol::hash12(std::string_view callsign) { return hash22(callsign) >> 10; }
std::int32_t Ft8Protocol::hash10(std::string_view callsign) { return hash22(callsign) >> 12; }

// Writes 11 base-38 digits from the right and trims the spaces at both ends; any digits beyond the
// eleventh are dropped.
std::string Ft8Protocol::unpack58(std::uint64_t n58) {
  std::string s(11, ' ');
  for (int i = 10; i >= 0; --i) {
    s[static_cast<std::size_t>(i)] = HASH_CHARS[n58 % 38];
    n58 /= 38;
  }
  return trimSpaces(s);
}

// Neither trims nor upper-cases its input, so lower-case letters answer nullopt.
std::optional<std::uint64_t> Ft8Protocol::pack58(std::string_view callsign) {
  if (callsign.size() > 11) return std::nullopt;
  std::uint64_t n = 0;  // the leading spaces are zero digits
  for (char c : callsign) {
    const auto d = HASH_CHARS.find(c);
    if (d == std::string_view::npos) return std::nullopt;
    n = n * 38 + d;
  }
  return n;
}

char Ft8Protocol::charn(int idx, std::string_view table) {
  if (idx < 0 || static_cast<std::size_t>(idx) >= table.size()) return '_';
  return table[static_cast<std::size_t>(idx)];
}

int Ft8Protocol::nchar(char ch0, std::string_view table) {
  // Only a to z are upper-cased; a character not found in the table gives -1.
  const char c = (ch0 >= 'a' && ch0 <= 'z') ? static_cast<char>(ch0 - 'a' + 'A') : ch0;
  const auto p = table.find(c);
  return p == std::string_view::npos ? -1 : static_cast<int>(p);
}

bool Ft8Protocol::isStandardCallsign(std::string_view callsign) {
  std::string u = shared::text::toUpperAscii(callsign);
  // Removes one /P or /R; a compound call with another '/' then fails the pattern.
  if (u.ends_with("/P") || u.ends_with("/R")) u.resize(u.size() - 2);
  return matchesStandardPattern(u);
}

}  // namespace velkor::data::ft8
