/*
 * Tests the practice text generators of MorseCode. These are the Koch lessons, random characters
 * from named pools, character groups, callsigns, tutorial content and CW sentences. Most outputs
 * are random, so the checks test shape rather than content: length, word count, allowed
 * characters, callsign form and the phrases present. The checks are run many times where needed.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/shared/morse_code.h"

using namespace velkor::shared;

namespace {

// True when every byte of s is in pool; an empty s passes.
bool allFrom(const std::string& s, std::string_view pool) { return s.find_first_not_of(pool) == std::string::npos; }

// Splits on single blanks; an empty string gives no words, and doubled or trailing blanks give
// empty words, which then fail the length checks.
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from <= s.size() && !s.empty()) {
    const auto sp = s.find(' ', from);
    out.push_back(s.substr(from, sp == std::string::npos ? sp : sp - from));
    if (sp == std::string::npos) break;
    from = sp + 1;
  }
  return out;
}

// A callsign must start with a listed prefix and have 4 to 6 characters, a digit 1–9 at index 2
// and only capital letters after it.
bool isCallsign(const std::string& c) {
  bool prefix = false;
  for (auto p : MorseCode::CALLSIGN_PREFIXES) prefix = prefix || c.starts_with(p);
  return prefix && c.size() >= 4 && c.size() <= 6 && c[2] >= '1' && c[2] <= '9' &&
         allFrom(c.substr(3), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

}  // namespace

TEST(MorsePracticeTest, KochLessons) {
  EXPECT_EQ(MorseCode::kochLessonChars(1), "K");
  EXPECT_EQ(MorseCode::kochLessonChars(2), "KM");
  // Lesson numbers below 1 act as lesson 1, and those above 26 give the full 26-character Koch
  // order.
  EXPECT_EQ(MorseCode::kochLessonChars(0), "K");
  EXPECT_EQ(MorseCode::kochLessonChars(-5), "K");
  EXPECT_EQ(MorseCode::kochLessonChars(26), "KMURESNAPTLWI.JZ=FOY,VG5/Q");
  EXPECT_EQ(MorseCode::kochLessonChars(41), "KMURESNAPTLWI.JZ=FOY,VG5/Q");
  EXPECT_EQ(MorseCode::generateKochLesson(1, 10), "KKKKKKKKKK");
  const std::string lesson = MorseCode::generateKochLesson(5, 200);
  EXPECT_EQ(lesson.size(), 200u);
  EXPECT_TRUE(allFrom(lesson, "KMURE"));
  EXPECT_EQ(MorseCode::tutorialContent(9, 5, 4), "KKKK");
}

TEST(MorsePracticeTest, RandomCharactersDrawFromTheNamedPool) {
  const std::pair<const char*, std::string_view> sets[] = {
      {"letters", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {"numbers", "0123456789"},
      {"symbols", ".,?!-/()"},
      {"custom", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
      {"LETTERS", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
      {"", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
  };
  for (const auto& [name, pool] : sets) {
    const std::string s = MorseCode::generateRandomCharacters(name, 2000);
    EXPECT_EQ(s.size(), 2000u);
    EXPECT_TRUE(allFrom(s, pool)) << name;
    // Every character of the pool shows up in 2000 draws.
    for (char c : pool) EXPECT_NE(s.find(c), std::string::npos) << name << " " << c;
  }
  EXPECT_EQ(MorseCode::generateRandomCharacters("letters", 0), "");
  EXPECT_EQ(MorseCode::generateRandomCharacters("letters", -3), "");
  // Texts differ from call to call.
  EXPECT_NE(MorseCode::generateRandomCharacters("custom", 40), MorseCode::generateRandomCharacters("custom", 40));
}

TEST(MorsePracticeTest, GroupsCallsignsAndSentences) {
  // The group length is held between 2 and 5: a request for 1 gives 2, one for 9 gives 5 and one
  // for 3 gives 3.
  for (auto [size, len] : {std::pair{1, 2}, {9, 5}, {3, 3}}) {
    const auto groups = words(MorseCode::generateCharacterGroups(size, 3));
    ASSERT_EQ(groups.size(), 3u);
    for (const auto& g : groups) EXPECT_EQ(g.size(), static_cast<std::size_t>(len));
  }
  EXPECT_EQ(MorseCode::generateCallsigns(0), "");
  EXPECT_EQ(MorseCode::generateCwText(-1), "");
  for (const auto& c : words(MorseCode::generateCallsigns(200))) EXPECT_TRUE(isCallsign(c)) << c;

  // The last argument limits the length: with 2, a length of 25 holds six words and 7 holds one;
  // with 3, 12 holds two and 25 holds four; with 1 the text is exactly 25 characters long.
  EXPECT_EQ(words(MorseCode::tutorialContent(2, 7, 7)).size(), 1u);
  EXPECT_EQ(words(MorseCode::tutorialContent(2, 1, 25)).size(), 6u);
  EXPECT_EQ(words(MorseCode::tutorialContent(3, 1, 12)).size(), 2u);
  EXPECT_EQ(words(MorseCode::tutorialContent(3, 1, 25)).size(), 4u);
  EXPECT_EQ(MorseCode::tutorialContent(1, 3, 25).size(), 25u);

  // Every sentence is playable: each character is in the table, so toMorse drops nothing.
  for (int i = 0; i < 50; ++i) {
    const std::string text = MorseCode::generateCwText(3);
    std::string sent = MorseCode::decode(MorseCode::toMorse(text));
    EXPECT_EQ(sent, text);
  }
  // One sentence below 100, two at 100: count the fixed phrase each template holds once.
  auto sentences = [](const std::string& t) {
    int n = 0;
    for (std::string_view phrase :
         {"CQ CQ CQ DE", "= UR RST 599 599 =", "TNX FER RPT", "73 ES TNX FER QSO", "= NR ? BK"}) {
      // Searching again from at + 1 counts every occurrence of a phrase, including overlapping
      // ones.
      for (auto at = t.find(phrase); at != std::string::npos; at = t.find(phrase, at + 1)) ++n;
    }
    return n;
  };
  // The sentences are random, so the length limit is checked over 20 draws.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(sentences(MorseCode::tutorialContent(4, 1, 99)), 1);
    EXPECT_EQ(sentences(MorseCode::tutorialContent(4, 1, 100)), 2);
  }
}
