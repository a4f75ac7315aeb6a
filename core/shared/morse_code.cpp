/*
 * Converts between text and Morse text, and turns Morse text into timed tone steps. Two
 * compile-time tables built from MorseCode::MAP serve both directions: one maps an ASCII byte to
 * its code, the other maps a code's tree index to its character. encode writes table codes or
 * hexadecimal escapes, and decode reads both back through the tree. toMorse drops what the table
 * lacks, and timeline turns elements and gaps into durations.
 */
#include "core/shared/morse_code.h"

#include <algorithm>
#include <cmath>

#include "core/shared/text/text.h"

namespace velkor::shared {
namespace {

// Codes of up to six elements as a binary tree index: the root is 1, a dot doubles the
// index, a dash doubles it and adds one. 0 means "not a code".
constexpr int MAX_CODE_ELEMENTS = 6;
// Indices reach 127 for six dashes (1, 3, 7, 15, 31, 63, 127), so 128 slots fit every code.
constexpr int TREE_SIZE = 1 << (MAX_CODE_ELEMENTS + 1);

constexpr int treeIndex(std::string_view code) {
  if (code.empty() || code.size() > MAX_CODE_ELEMENTS) return 0;
  int index = 1;
  for (char c : code) {
    if (c != '.' && c != '-') return 0;
    // A dot adds 0 and a dash adds 1: "-.." goes 1, 3, 6, 12.
    index = index * 2 + (c == '-');
  }
  return index;
}

struct Tables {
  std::array<std::string_view, 128> codeOf{};  // ASCII character -> code
  std::array<char, TREE_SIZE> charOf{};        // tree index -> character ('\0': none)
};

constexpr Tables makeTables() {
  Tables t;
  for (const auto& [ch, code] : MorseCode::MAP) {
    t.codeOf[static_cast<unsigned char>(ch)] = code;
    // "/" is skipped because it is no dot-dash code, so slot 0 stays '\0' and an invalid code
    // decodes to nothing.
    if (code != "/") t.charOf[treeIndex(code)] = ch;
  }
  return t;
}

constexpr Tables TABLES = makeTables();
constexpr int ESCAPE_INDEX = treeIndex(MorseCode::ESCAPE_MARK);
static_assert(ESCAPE_INDEX != 0 && TABLES.charOf[ESCAPE_INDEX] == '\0',
              "the escape mark must not be the code of a table character");

// Code points from 128 up have no code, so encode escapes them.
std::string_view codeOf(char32_t cp) { return cp < 128 ? TABLES.codeOf[cp] : std::string_view(); }

// Character of a code; "/" maps back to the blank. '\0' when unknown.
char charOf(std::string_view code) {
  if (code == "/") return ' ';
  return TABLES.charOf[treeIndex(code)];
}

int hexValue(char c) {
  const auto pos = MorseCode::HEX_DIGITS.find(c);
  // Unknown codes arrive here as '\0', which gives -1 and ends an escape's digit run; 'A' gives
  // 10.
  return (c != '\0' && pos != std::string_view::npos) ? static_cast<int>(pos) : -1;
}

bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Pieces of `s` between runs of the six ASCII white-space characters.
std::vector<std::string_view> splitAsciiWhitespace(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isAsciiSpace(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !isAsciiSpace(s[i])) ++i;
    // Leading, trailing and repeated white space make no empty pieces: " a  b " gives "a" and "b".
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

void appendCode(std::string& out, std::string_view code) {
  if (!out.empty()) out += ' ';
  out += code;
}

void appendEscape(std::string& out, char32_t cp) {
  appendCode(out, MorseCode::ESCAPE_MARK);
  // Digits come out least significant first and are emitted in reverse, and the do loop still
  // writes "0" for code point 0. U+00E9 becomes "..-- . ----. ..--".
  char digits[8];
  int n = 0;
  do {
    digits[n++] = MorseCode::HEX_DIGITS[cp & 0xF];
    cp >>= 4;
  } while (cp != 0);
  while (n > 0) appendCode(out, codeOf(static_cast<unsigned char>(digits[--n])));
  appendCode(out, MorseCode::ESCAPE_MARK);
}

// Decodes one word's codes; an escape reads the hexadecimal digits after the mark and
// consumes a closing mark. Values that are no Unicode scalar value become U+FFFD.
std::string decodeWord(std::string_view word) {
  const auto codes = splitAsciiWhitespace(word);
  std::string out;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (treeIndex(codes[i]) != ESCAPE_INDEX) {
      if (const char c = charOf(codes[i]); c != '\0') out += c;
      continue;
    }
    std::uint32_t value = 0;
    int digits = 0;
    bool tooLarge = false;
    // Takes the following codes for as long as they decode to hexadecimal digits.
    while (i + 1 < codes.size()) {
      const int d = hexValue(charOf(codes[i + 1]));
      if (d < 0) break;
      value = value * 16 + static_cast<std::uint32_t>(d);
      tooLarge = tooLarge || value > 0x10FFFF;
      if (tooLarge) value = 0;  // keeps the sum bounded; the result is U+FFFD anyway
      ++digits;
      ++i;
    }
    // The closing mark is optional; when present it is consumed, so it does not open a new escape.
    if (i + 1 < codes.size() && treeIndex(codes[i + 1]) == ESCAPE_INDEX) ++i;
    // A mark without digits, such as two marks in a row, adds nothing.
    if (digits == 0) continue;
    const bool scalar = !tooLarge && !(value >= 0xD800 && value <= 0xDFFF);
    text::appendUtf8(out, scalar ? static_cast<char32_t>(value) : U'\uFFFD');
  }
  return out;
}

}  // namespace

std::string toString(const MorseStep& step) {
  return std::string("MorseStep(isTone=") + (step.isTone ? "true" : "false") +
         ", durationMs=" + std::to_string(step.durationMs) + ")";
}

namespace MorseCode {

std::vector<std::string> characterSets() {
  return {std::string(CHARSET_LETTERS), std::string(CHARSET_NUMBERS), std::string(CHARSET_SYMBOLS),
          std::string(CHARSET_CUSTOM)};
}

std::string encode(std::string_view input) {
  // Upper-casing first lets lower-case letters match the upper-case keys of MAP.
  const std::string upper = text::toUpper(input);
  std::string out;
  for (std::string_view word : splitAsciiWhitespace(upper)) {
    std::string codes;
    for (std::size_t pos = 0; pos < word.size();) {
      const char32_t cp = text::decodeUtf8(word, pos);
      if (const auto code = codeOf(cp); !code.empty()) {
        appendCode(codes, code);
      } else {
        appendEscape(codes, cp);
      }
    }
    // Blanks between words get no code of their own: "Hi you" gives ".... .. / -.-- --- ..-".
    if (!out.empty()) out += " / ";
    out += codes;
  }
  return out;
}

std::string decode(std::string_view morse) {
  const std::string_view trimmed = text::trim(morse);
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = trimmed.find('/', start);
    if (start > 0) out += ' ';
    // Each piece between slashes is one word, rejoined with a single blank: ".- / -..." gives "A",
    // " ", "B".
    out += decodeWord(trimmed.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  // Only the joining blanks are trimmed: an escaped space character belongs to the text.
  const std::size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string toMorse(std::string_view input) {
  const std::string upper = text::toUpper(input);
  std::string out;
  for (std::size_t pos = 0; pos < upper.size();) {
    // A blank has the code "/" in MAP, so "A B" gives ".- / -..."; tabs and other characters
    // outside the table vanish.
    if (const auto code = codeOf(text::decodeUtf8(upper, pos)); !code.empty()) appendCode(out, code);
  }
  return out;
}

std::vector<MorseStep> timeline(std::string_view morse, std::int32_t wpm) {
  // At 20 wpm one unit is 60 ms: elements 60, dashes and letter gaps 180, word gaps 420.
  const double unit = 1200.0 / std::clamp(wpm, 1, 100);
  const auto element = static_cast<std::int32_t>(unit);
  const auto letterGap = static_cast<std::int32_t>(unit * 3);
  const auto wordGap = static_cast<std::int32_t>(unit * 7);

  std::vector<MorseStep> steps;
  bool lastWasTone = false;
  for (char c : morse) {
    if (c == '.' || c == '-') {
      // A one-unit silence separates adjacent elements of one letter; other characters are skipped
      // without resetting lastWasTone.
      if (lastWasTone) steps.push_back({false, element});
      steps.push_back({true, c == '.' ? element : letterGap});
      lastWasTone = true;
    } else if (c == ' ' || c == '/') {
      // " / " therefore yields silences of 3, 7 and 3 units.
      steps.push_back({false, c == ' ' ? letterGap : wordGap});
      lastWasTone = false;
    }
  }
  return steps;
}

}  // namespace MorseCode
}  // namespace velkor::shared
