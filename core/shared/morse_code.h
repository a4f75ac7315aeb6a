#pragma once
// Morse knowledge of the core: the character table, text <-> Morse text, Morse text -> timed
// tone/silence steps, and the random practice texts of the CW courses.
// Morse text uses "." and "-" for elements, " " between letters and "/" between words.
// Everything is a pure function (the practice texts draw from a per-thread generator seeded
// from the system); safe on any thread. Nothing throws.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velkor::shared {

// One element of a Morse timeline.
struct MorseStep {
  bool isTone = false;
  std::int32_t durationMs = 0;

  bool operator==(const MorseStep&) const = default;
};
std::string toString(const MorseStep& step);

namespace MorseCode {

// Character to code, in table order. Only upper-case letters are keys.
inline constexpr std::array<std::pair<char, std::string_view>, 46> MAP = {{
    {'A', ".-"},    {'B', "-..."},   {'C', "-.-."},   {'D', "-.."},    {'E', "."},      {'F', "..-."},   {'G', "--."},
    {'H', "...."},  {'I', ".."},     {'J', ".---"},   {'K', "-.-"},    {'L', ".-.."},   {'M', "--"},     {'N', "-."},
    {'O', "---"},   {'P', ".--."},   {'Q', "--.-"},   {'R', ".-."},    {'S', "..."},    {'T', "-"},      {'U', "..-"},
    {'V', "...-"},  {'W', ".--"},    {'X', "-..-"},   {'Y', "-.--"},   {'Z', "--.."},   {'0', "-----"},  {'1', ".----"},
    {'2', "..---"}, {'3', "...--"},  {'4', "....-"},  {'5', "....."},  {'6', "-...."},  {'7', "--..."},  {'8', "---.."},
    {'9', "----."}, {'.', ".-.-.-"}, {',', "--..--"}, {'?', "..--.."}, {'!', "-.-.--"}, {'-', "-....-"}, {'/', "-..-."},
    {'(', "-.--."}, {')', "-.--.-"}, {' ', "/"},      {'=', "-...-"},
}};

inline constexpr std::string_view HEX_DIGITS = "0123456789ABCDEF";

// Code that opens and closes the escape of a character the table lacks: "..--" + the codes
// of its hexadecimal code point + "..--". No table character has this code, so ordinary
// text never reads as an escape, and the closing mark keeps a following digit apart.
inline constexpr std::string_view ESCAPE_MARK = "..--";

inline constexpr std::string_view CHARSET_LETTERS = "letters";
inline constexpr std::string_view CHARSET_NUMBERS = "numbers";
inline constexpr std::string_view CHARSET_SYMBOLS = "symbols";
inline constexpr std::string_view CHARSET_CUSTOM = "custom";

// Koch lesson order; lessons use its first 26 characters.
inline constexpr std::string_view KOCH_ORDER = "KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X";

inline constexpr std::array<std::string_view, 38> CW_WORDS = {
    "CQ",  "DE", "K",    "KN",   "SK",  "AR",   "BT",   "AS",  "VE",  "73", "RST", "RIG", "ANT",
    "PWR", "WX", "TEMP", "NAME", "QTH", "QRM",  "QRN",  "QSB", "QSL", "OM", "YL",  "ES",  "FB",
    "GM",  "GA", "GE",   "TU",   "HI",  "HIHI", "TEST", "R",   "RR",  "UR", "MY",  "YOUR"};

inline constexpr std::array<std::string_view, 9> CALLSIGN_PREFIXES = {"BY", "BA", "BV", "BG", "BD",
                                                                      "BI", "BH", "BT", "BS"};

// "letters", "numbers", "symbols", "custom".
std::vector<std::string> characterSets();

// Morse text in which every character survives: table characters by their code, others as
// an escape. Words split at ASCII white space and are joined by " / ".
std::string encode(std::string_view text);
// Inverse of encode; unknown codes are dropped.
std::string decode(std::string_view morse);
// Morse text for playing: characters outside the table are dropped, a blank is "/".
std::string toMorse(std::string_view text);
// Tone and silence steps at `wpm` (clamped to 1..100; one unit = 1200 / wpm ms).
std::vector<MorseStep> timeline(std::string_view morse, std::int32_t wpm);

// ---- Practice texts (upper-case plain text) ----

// `length` characters of the named set ("letters", "numbers", "symbols"; anything else:
// letters and digits).
std::string generateRandomCharacters(std::string_view characterSet, std::int32_t length);
// The first clamp(lesson, 1, 26) characters of KOCH_ORDER.
std::string kochLessonChars(std::int32_t lesson);
std::string generateKochLesson(std::int32_t lesson, std::int32_t length);
// groupCount groups of clamp(groupSize, 2, 5) letters, joined by blanks.
std::string generateCharacterGroups(std::int32_t groupSize, std::int32_t groupCount);
// Practice callsigns such as "BG4ABC", joined by blanks.
std::string generateCallsigns(std::int32_t count);
// Short QSO sentences, joined by blanks.
std::string generateCwText(std::int32_t sentenceCount);
// Text of one lesson: course 1 Koch, 2 letter groups, 3 callsigns, 4 QSO sentences.
std::string tutorialContent(std::int32_t courseId, std::int32_t lessonId, std::int32_t length);

}  // namespace MorseCode
}  // namespace velkor::shared
