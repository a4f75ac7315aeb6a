#pragma once
// Text helpers shared by the whole core. Strings are UTF-8 at every API; lengths and
// positions that users and peers see count UTF-16 code units, so the helpers here convert,
// measure and cut in those units without ever splitting a surrogate pair.
// Nothing here depends on the C locale: the app may run under any locale.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velkor::shared::text {

// ---- UTF-8 / UTF-16 -------------------------------------------------------------------

// Decodes one code point at `pos` and advances `pos`. Malformed or truncated sequences,
// overlongs and encoded surrogates give U+FFFD and advance by one byte.
char32_t decodeUtf8(std::string_view s, std::size_t& pos);
// Appends the UTF-8 form of `cp`; surrogates and values beyond U+10FFFF become U+FFFD.
void appendUtf8(std::string& out, char32_t cp);
bool isValidUtf8(std::string_view s);
// Replaces every malformed sequence with U+FFFD.
std::string sanitizeUtf8(std::string_view s);

std::u16string toUtf16(std::string_view utf8);
// Lone surrogates become U+FFFD.
std::string toUtf8(std::u16string_view utf16);

std::size_t utf16Length(std::string_view utf8);
// Units [begin, end) of the UTF-16 form, clamped to the text. A bound that falls inside a
// surrogate pair leaves that pair out rather than split it.
std::string utf16Slice(std::string_view utf8, std::size_t begin, std::size_t end);
// The first `maxUnits` UTF-16 units; when the cut would split a pair it cuts one unit earlier.
std::string truncateUtf16(std::string_view utf8, std::size_t maxUnits);

// ---- Whitespace ----------------------------------------------------------------------

// U+0009–000D, U+001C–0020, U+00A0, U+1680, U+2000–200A, U+2028, U+2029, U+202F, U+205F,
// U+3000. Not U+0085.
bool isWhitespace(char32_t cp);
std::string_view trim(std::string_view s);
std::string_view trimStart(std::string_view s);
std::string_view trimEnd(std::string_view s);
bool isBlank(std::string_view s);
// The position of the first code point at or after `pos` that is not whitespace (ASCII fast path).
std::size_t skipWhitespace(std::string_view s, std::size_t pos);

// ---- Secrets -------------------------------------------------------------------------

// RFC 3986 percent-encoding: everything but the unreserved characters.
std::string percentEncode(std::string_view value);
// The shortest piece of a secret, in bytes, that counts as showing part of it.
inline constexpr std::size_t SECRET_FRAGMENT_BYTES = 6;
// Every occurrence of `secret`, as it is and percent-encoded, replaced by "***", and so is
// every run of the text made of pieces of SECRET_FRAGMENT_BYTES or more bytes of either
// form (a partly echoed or cut-off key); a blank secret changes nothing. For texts from
// outside that may echo a key back.
std::string maskSecret(std::string message, std::string_view secret);

// ---- Case ------------------------------------------------------------------------------

// Locale-independent full Unicode case mapping ("ß" -> "SS"), unconditional mappings only.
std::string toUpper(std::string_view s);
std::string toLower(std::string_view s);
char32_t toUpperSimple(char32_t cp);
char32_t toLowerSimple(char32_t cp);
// ASCII-only variants for protocol text (callsigns, locators, hex).
std::string toUpperAscii(std::string_view s);
std::string toLowerAscii(std::string_view s);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

// ---- Numbers -------------------------------------------------------------------------

// Optional '+' or '-' followed by decimal digits only, within range. No whitespace.
std::optional<std::int32_t> parseInt32(std::string_view s);
std::optional<std::int64_t> parseInt64(std::string_view s);
// A whole decimal floating-point token (leading '+' allowed, "nan"/"inf" as std::from_chars
// reads them); values beyond the range become ±infinity. No whitespace.
std::optional<double> parseDouble(std::string_view s);

// The standard text form of a double: shortest round-trip digits, plain with at least one
// fraction digit for 1e-3 <= |x| < 1e7 ("26.5", "91.0"), otherwise "1.0E7", "1.5E-4";
// "NaN", "Infinity", "-Infinity", "-0.0".
std::string formatDouble(double x);
// Fixed number of decimals, half-even on the exact binary value as std::to_chars rounds.
std::string formatFixed(double x, int decimals);

// Saturating conversions: NaN -> 0, out of range -> the nearest end, otherwise truncation.
std::int32_t saturatingToInt32(double x);
std::int64_t saturatingToInt64(double x);

}  // namespace velkor::shared::text
