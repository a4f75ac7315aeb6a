/*
 * Implements the UTF-8 and UTF-16 conversion, whitespace, case, number and secret-masking helpers
 * declared in text.h. decodeUtf8 is the hub that almost every other helper uses to walk a string.
 * Because of that, a malformed byte always reads as U+FFFD and moves one byte forward. The helpers
 * that measure or cut in UTF-16 units count each code point at or above U+10000 as two units.
 * Non-ASCII case goes through detail::upperMapping and detail::lowerMapping, and maskSecret chains
 * percentEncode, replaceAll and maskFragments.
 */
#include "core/shared/text/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "core/shared/text/unicode_case.h"

namespace velkor::shared::text {

namespace {
constexpr char32_t REPLACEMENT = 0xFFFD;

// A continuation byte has the bit pattern 10xxxxxx; the mask keeps the top two bits.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

char32_t decodeUtf8(std::string_view s, std::size_t& pos) {
  const auto c0 = static_cast<unsigned char>(s[pos]);
  if (c0 < 0x80) {
    ++pos;
    return c0;
  }
  // need is the number of continuation bytes, cp starts from the lead byte's payload bits, and min
  // is the smallest value that length may encode. Lead bytes 0x80–0xC1 and 0xF5–0xFF fall to the
  // else branch.
  std::size_t need = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    need = 1;
    cp = c0 & 0x1F;
    min = 0x80;
  } else if (c0 >= 0xE0 && c0 <= 0xEF) {
    need = 2;
    cp = c0 & 0x0F;
    min = 0x800;
  } else if (c0 >= 0xF0 && c0 <= 0xF4) {
    need = 3;
    cp = c0 & 0x07;
    min = 0x10000;
  } else {
    ++pos;
    return REPLACEMENT;
  }
  // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC. A sequence
  // cut short by the end of the string or by a non-continuation byte yields U+FFFD after one byte,
  // so the next call resynchronizes on the following byte.
  for (std::size_t i = 1; i <= need; ++i) {
    if (pos + i >= s.size() || !isContinuation(static_cast<unsigned char>(s[pos + i]))) {
      ++pos;
      return REPLACEMENT;
    }
    cp = (cp << 6) | (static_cast<unsigned char>(s[pos + i]) & 0x3F);
  }
  // This rejects overlongs (E0 80 80 decodes to 0, below 0x800), values above U+10FFFF such as F4
  // 90 80 80, and encoded surrogates such as ED A0 80.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return REPLACEMENT;
  }
  pos += need + 1;
  return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
  // Mapping bad input to U+FFFD keeps the output valid UTF-8. Example: U+00E9 takes the two-byte
  // branch and gives C3 A9.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = REPLACEMENT;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool isValidUtf8(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t before = pos;
    const char32_t cp = decodeUtf8(s, pos);
    // A genuine U+FFFD is three bytes long; a replacement for bad input advances by one.
    if (cp == REPLACEMENT && pos - before == 1) return false;
  }
  return true;
}

std::string sanitizeUtf8(std::string_view s) {
  // Valid text is copied as is; otherwise each bad byte becomes one U+FFFD while valid sequences
  // re-encode unchanged.
  if (isValidUtf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) appendUtf8(out, decodeUtf8(s, pos));
  return out;
}

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const char32_t cp = decodeUtf8(utf8, pos);
    // U+1F600 gives v = 0xF600, a high unit of 0xD800 + 0x3D = 0xD83D and a low unit of 0xDC00 +
    // 0x200 = 0xDE00.
    if (cp >= 0x10000) {
      const char32_t v = cp - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string toUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    // A high surrogate combines only with a low surrogate right after it; the pair consumes both
    // units, hence the extra ++i.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      const char32_t cp =
          0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (static_cast<char32_t>(utf16[i + 1]) - 0xDC00);
      appendUtf8(out, cp);
      ++i;
    } else {
      appendUtf8(out, u);  // lone surrogates become U+FFFD inside appendUtf8
    }
  }
  return out;
}

std::size_t utf16Length(std::string_view utf8) {
  std::size_t n = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) n += decodeUtf8(utf8, pos) >= 0x10000 ? 2 : 1;
  return n;
}

std::string utf16Slice(std::string_view utf8, std::size_t begin, std::size_t end) {
  std::string out;
  if (end <= begin) return out;
  std::size_t unit = 0;
  std::size_t pos = 0;
  // unit is the UTF-16 offset of the current code point, and a code point is kept only when all
  // its units lie in [begin, end). In "a😀b" (units a=0, emoji 1–2, b=3), slice 0..2 gives "a" and
  // slice 2..4 gives "b".
  while (pos < utf8.size() && unit < end) {
    const char32_t cp = decodeUtf8(utf8, pos);
    const std::size_t width = cp >= 0x10000 ? 2 : 1;
    if (unit >= begin && unit + width <= end) appendUtf8(out, cp);
    unit += width;
  }
  return out;
}

std::string truncateUtf16(std::string_view utf8, std::size_t maxUnits) { return utf16Slice(utf8, 0, maxUnits); }

bool isWhitespace(char32_t cp) {
  // The ASCII ranges here must match the fast path in skipWhitespace.
  return (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20) || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

std::string_view trimStart(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t next = pos;
    if (!isWhitespace(decodeUtf8(s, next))) break;
    pos = next;
  }
  return s.substr(pos);
}

std::string_view trimEnd(std::string_view s) {
  // Walk back one code point at a time; a malformed tail is not whitespace and stops it.
  std::size_t end = s.size();
  while (end > 0) {
    // start backs up over at most three continuation bytes to the last code point's lead byte. The
    // decode runs on the prefix ending at end, so it cannot read past it, and pos != end catches a
    // broken sequence or stray continuation bytes.
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && isContinuation(static_cast<unsigned char>(s[start]))) --start;
    std::size_t pos = start;
    const char32_t cp = decodeUtf8(s.substr(0, end), pos);
    if (pos != end || !isWhitespace(cp)) break;
    end = start;
  }
  return s.substr(0, end);
}

std::string_view trim(std::string_view s) { return trimEnd(trimStart(s)); }

bool isBlank(std::string_view s) { return trimStart(s).empty(); }

std::size_t skipWhitespace(std::string_view s, std::size_t pos) {
  while (pos < s.size()) {
    const auto c = static_cast<unsigned char>(s[pos]);
    if (c < 0x80) {
      if ((c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20)) {
        ++pos;
        continue;
      }
      return pos;
    }
    std::size_t next = pos;
    if (!isWhitespace(decodeUtf8(s, next))) return pos;
    pos = next;
  }
  return pos;
}

char32_t toUpperSimple(char32_t cp) {
  // Only one-to-one mappings apply; a code point whose mapping expands, such as ß to SS, is
  // returned unchanged.
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
  const auto m = detail::upperMapping(cp);
  return m.length == 1 ? m.chars[0] : cp;
}

char32_t toLowerSimple(char32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
  const auto m = detail::lowerMapping(cp);
  return m.length == 1 ? m.chars[0] : cp;
}

namespace {
template <typename Mapper>
std::string mapCase(std::string_view s, Mapper mapper, bool upper) {
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    const char32_t cp = decodeUtf8(s, pos);
    // Non-ASCII code points append every character of their full mapping, so the output may be
    // longer than the input.
    if (cp < 0x80) {
      char c = static_cast<char>(cp);
      if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      out.push_back(c);
      continue;
    }
    const auto m = mapper(cp);
    for (int i = 0; i < m.length; ++i) appendUtf8(out, m.chars[i]);
  }
  return out;
}
}  // namespace

std::string toUpper(std::string_view s) { return mapCase(s, detail::upperMapping, true); }
std::string toLower(std::string_view s) { return mapCase(s, detail::lowerMapping, false); }

std::string toUpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

std::string toLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// Compares full lowercase forms, so non-ASCII case differences also compare equal.
bool equalsIgnoreCase(std::string_view a, std::string_view b) { return toLower(a) == toLower(b); }

namespace {
template <typename Int>
std::optional<Int> parseInteger(std::string_view s) {
  if (s.empty()) return std::nullopt;
  bool negative = false;
  std::size_t i = 0;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    i = 1;
  }
  if (i == s.size()) return std::nullopt;
  // Accumulate as a negative number so that the minimum value fits.
  Int value = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c < '0' || c > '9') return std::nullopt;
    const Int digit = static_cast<Int>(c - '0');
    // The guard refuses any step below the minimum. For int32, "2147483648" reaches -2147483648
    // exactly and is refused below as positive, and "-2147483648" is accepted. "2147483649" fails
    // here because (min + 9) / 10 truncates to -214748363.
    if (value < (std::numeric_limits<Int>::min() + digit) / 10) return std::nullopt;
    value = static_cast<Int>(value * 10 - digit);
  }
  if (!negative) {
    if (value == std::numeric_limits<Int>::min()) return std::nullopt;
    value = static_cast<Int>(-value);
  }
  return value;
}
}  // namespace

std::optional<std::int32_t> parseInt32(std::string_view s) { return parseInteger<std::int32_t>(s); }
std::optional<std::int64_t> parseInt64(std::string_view s) { return parseInteger<std::int64_t>(s); }

std::optional<double> parseDouble(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::string_view body = s;
  bool negative = false;
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  // from_chars takes no sign of its own besides '-'; a second sign is invalid.
  if (body.empty() || body[0] == '+' || body[0] == '-') return std::nullopt;
  double value = 0;
  const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ptr != body.data() + body.size()) return std::nullopt;
  // std::from_chars leaves value untouched on this error, so the result is chosen here: "1e-400"
  // becomes 0.0 and "1e400" becomes infinity, with the sign applied after.
  if (ec == std::errc::result_out_of_range) {
    // Overflow or underflow: a negative exponent or a zero integer part means underflow.
    const auto e = body.find_first_of("eE");
    const bool negativeExponent = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
    const auto intPart = body.substr(0, std::min(body.find('.'), e));
    const bool zeroIntPart = intPart.find_first_not_of('0') == std::string_view::npos;
    value = (negativeExponent || zeroIntPart) ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::string formatDouble(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  if (x == 0) return std::signbit(x) ? "-0.0" : "0.0";
  char buf[64];
  const double a = std::fabs(x);
  if (a >= 1e-3 && a < 1e7) {
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    std::string out(buf, r.ptr);
    if (out.find('.') == std::string::npos) out += ".0";
    return out;
  }
  // 1e7 gives "1e+07"; the mantissa becomes "1.0", the exponent sign character is dropped and its
  // leading zeros are stripped, giving "1.0E7". "1.5e-04" gives "1.5E-4".
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string sci(buf, r.ptr);  // e.g. "1.5e-04", "1e+07"
  const auto e = sci.find('e');
  std::string mantissa = sci.substr(0, e);
  if (mantissa.find('.') == std::string::npos) mantissa += ".0";
  std::string_view exp = std::string_view(sci).substr(e + 1);
  std::string out = mantissa + "E";
  if (exp[0] == '-') {
    out += '-';
  }
  exp.remove_prefix(1);
  while (exp.size() > 1 && exp[0] == '0') exp.remove_prefix(1);
  out += exp;
  return out;
}

std::string formatFixed(double x, int decimals) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

std::int32_t saturatingToInt32(double x) {
  if (std::isnan(x)) return 0;
  // The range is tested before the cast because converting an out-of-range double to an integer is
  // undefined.
  if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

std::int64_t saturatingToInt64(double x) {
  if (std::isnan(x)) return 0;
  // This literal rounds to 2^63 as a double, so the test catches every value the cast could not
  // hold.
  if (x >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (x <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

namespace {

void replaceAll(std::string& s, std::string_view what, std::string_view with) {
  if (what.empty()) return;
  // Each search resumes after the inserted replacement, so a replacement that contains `what` is
  // not scanned again.
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size())) {
    s.replace(at, what.size(), with);
  }
}

}  // namespace

std::string percentEncode(std::string_view value) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 0xF];
    }
  }
  return out;
}

namespace {

// Every run of `message` covered by SECRET_FRAGMENT_BYTES-byte windows that also occur in
// one of `forms`, widened to whole UTF-8 characters and replaced by `mask`. Linear in the
// message: the windows of the secret are looked up in a set.
std::string maskFragments(const std::string& message, const std::vector<std::string>& forms, std::string_view mask) {
  std::unordered_set<std::string_view> windows;
  for (const std::string& form : forms) {
    for (std::size_t i = 0; i + SECRET_FRAGMENT_BYTES <= form.size(); ++i) {
      windows.insert(std::string_view(form).substr(i, SECRET_FRAGMENT_BYTES));
    }
  }
  if (windows.empty() || message.size() < SECRET_FRAGMENT_BYTES) return message;
  // covered marks every byte inside a matching window, and overlapping windows join into one run.
  // With secret "abcdefgh", the text "key abcdefg!" matches "abcdef" at 4 and "bcdefg" at 5,
  // covering bytes 4–10 and giving "key ***!".
  std::vector<bool> covered(message.size(), false);
  bool any = false;
  const std::string_view view(message);
  for (std::size_t i = 0; i + SECRET_FRAGMENT_BYTES <= view.size(); ++i) {
    if (!windows.contains(view.substr(i, SECRET_FRAGMENT_BYTES))) continue;
    std::fill(covered.begin() + static_cast<std::ptrdiff_t>(i),
              covered.begin() + static_cast<std::ptrdiff_t>(i + SECRET_FRAGMENT_BYTES), true);
    any = true;
  }
  if (!any) return message;
  // Runs are widened to whole characters, so no broken character is left beside a mask.
  const auto continuation = [&](std::size_t at) { return isContinuation(static_cast<unsigned char>(view[at])); };
  std::string out;
  out.reserve(message.size());
  std::size_t i = 0;
  // Each pass copies the uncovered text, then one mask per run. The start moves back over
  // continuation bytes no further than i, and the end extends over covered or continuation bytes,
  // so a character partly inside a window is masked whole.
  while (i < view.size()) {
    std::size_t start = i;
    while (start < view.size() && !covered[start]) ++start;
    if (start == view.size()) {
      out += view.substr(i);
      break;
    }
    std::size_t end = start;
    while (start > i && continuation(start)) --start;
    while (end < view.size() && (covered[end] || continuation(end))) ++end;
    out += view.substr(i, start - i);
    out += mask;
    i = end;
  }
  return out;
}

}  // namespace

std::string maskSecret(std::string message, std::string_view secret) {
  if (isBlank(secret)) return message;
  constexpr std::string_view MASK = "***";
  // The encoded form is replaced first, then the raw one. When the secret has only unreserved
  // characters, both forms are equal and the second pass finds nothing.
  const std::string encoded = percentEncode(secret);
  replaceAll(message, encoded, MASK);
  replaceAll(message, secret, MASK);
  // A provider may echo part of a key ("sk-abc…xyz") or a cut may leave part of one.
  return maskFragments(message, {std::string(secret), encoded}, MASK);
}

}  // namespace velkor::shared::text
