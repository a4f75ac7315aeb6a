// Random practice texts of the CW courses.
#include <algorithm>
#include <random>

#include "core/shared/morse_code.h"

namespace velkor::shared::MorseCode {
namespace {

constexpr std::string_view LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view DIGITS = "0123456789";
constexpr std::string_view SYMBOLS = ".,?!-/()";
constexpr std::string_view LETTERS_AND_DIGITS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::int32_t KOCH_LESSON_COUNT = 26;

// One generator per thread, seeded from the system: texts differ from run to run and the
// generators may run on several threads at once without a lock.
std::mt19937& rng() {
  thread_local std::mt19937 engine{std::random_device{}()};
  return engine;
}

// count must be at least 1, because the inclusive range ends at count - 1.
std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(rng()); }

// Both bounds are inclusive.
int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng()); }

std::string draw(std::string_view pool, std::int32_t length) {
  std::string out;
  // A length of zero or less gives an empty string.
  for (std::int32_t i = 0; i < length; ++i) out += pool[pick(pool.size())];
  return out;
}

// `count` items made by `make`, joined by single blanks.
template <typename Make>
std::string joined(std::int32_t count, Make make) {
  std::string out;
  // Counting from 1 puts a blank before every item but the first; a count of zero or less gives an
  // empty string.
  for (std::int32_t i = 1; i <= count; ++i) {
    if (i > 1) out += ' ';
    out += make();
  }
  return out;
}

std::string callsign() {
  std::string out(CALLSIGN_PREFIXES[pick(CALLSIGN_PREFIXES.size())]);
  out += static_cast<char>('0' + between(1, 9));
  // A prefix, one digit from 1 to 9 and one to three letters, such as "BG4ABC".
  return out + draw(LETTERS, between(1, 3));
}

std::string word() { return std::string(CW_WORDS[pick(CW_WORDS.size())]); }

std::string sentence() {
  // Five templates, equally likely; each call to callsign() and word() draws anew.
  switch (pick(5)) {
    case 0: return "CQ CQ CQ DE " + callsign() + " " + callsign() + " K";
    case 1:
      return "DE " + callsign() + " " + callsign() + " = UR RST 599 599 = NAME IS " + word() + " ES QTH IS " + word() +
             " = BK";
    case 2: return callsign() + " DE " + callsign() + " = TNX FER RPT UR RST 579 579 = WX HR IS " + word() + " = BK";
    case 3: return "73 ES TNX FER QSO " + callsign() + " DE " + callsign() + " SK";
    default: return "TEST " + callsign() + " " + callsign() + " = NR ? BK";
  }
}

}  // namespace

std::string generateRandomCharacters(std::string_view characterSet, std::int32_t length) {
  // Names are compared exactly; "custom" and unknown names draw from letters and digits.
  const std::string_view pool = characterSet == CHARSET_LETTERS   ? LETTERS
                                : characterSet == CHARSET_NUMBERS ? DIGITS
                                : characterSet == CHARSET_SYMBOLS ? SYMBOLS
                                                                  : LETTERS_AND_DIGITS;
  return draw(pool, length);
}

std::string kochLessonChars(std::int32_t lesson) {
  // Lesson 3 gives "KMU"; lessons below 1 give "K", and lessons above 26 give the first 26
  // characters.
  return std::string(KOCH_ORDER.substr(0, std::clamp(lesson, 1, KOCH_LESSON_COUNT)));
}

std::string generateKochLesson(std::int32_t lesson, std::int32_t length) {
  return draw(kochLessonChars(lesson), length);
}

std::string generateCharacterGroups(std::int32_t groupSize, std::int32_t groupCount) {
  const std::int32_t size = std::clamp(groupSize, 2, 5);
  return joined(groupCount, [&] { return draw(LETTERS, size); });
}

std::string generateCallsigns(std::int32_t count) { return joined(count, callsign); }

std::string generateCwText(std::int32_t sentenceCount) { return joined(sentenceCount, sentence); }

std::string tutorialContent(std::int32_t courseId, std::int32_t lessonId, std::int32_t length) {
  switch (courseId) {
    case 1: return generateKochLesson(lessonId, length);
    // length becomes a count: 20 gives five groups of three letters, and anything under 8 gives
    // one group.
    case 2: return generateCharacterGroups(3, length < 8 ? 1 : length / 4);
    // One callsign per six characters: 30 gives five, and anything under 12 gives one.
    case 3: return generateCallsigns(length < 12 ? 1 : length / 6);
    // One sentence per fifty characters: 99 gives one, 100 gives two.
    case 4: return generateCwText(length < 100 ? 1 : length / 50);
    // Unknown courses fall back to the first Koch lesson.
    default: return generateKochLesson(1, length);
  }
}

}  // namespace velkor::shared::MorseCode
