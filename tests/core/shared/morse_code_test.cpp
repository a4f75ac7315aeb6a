#include "core/shared/morse_code.h"

#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/shared/text/text.h"
#include "tests/support/tsv.h"

using namespace velkor::shared;

namespace {

std::vector<MorseStep> steps(std::initializer_list<int> signedMs) {
  std::vector<MorseStep> out;
  for (int ms : signedMs) out.push_back({ms > 0, ms > 0 ? ms : -ms});
  return out;
}

std::string stepsText(const std::vector<MorseStep>& s) {
  std::string out;
  for (const auto& step : s) {
    if (!out.empty()) out += ' ';
    out += (step.isTone ? 'T' : 'S') + std::to_string(step.durationMs);
  }
  return out;
}

}  // namespace

TEST(MorseCodeTest, TableIsConsistent) {
  std::set<std::string_view> codes;
  for (const auto& [ch, code] : MorseCode::MAP) codes.insert(code);
  EXPECT_EQ(codes.size(), 46u);
  EXPECT_FALSE(codes.contains(MorseCode::ESCAPE_MARK));
  EXPECT_EQ(MorseCode::characterSets(), (std::vector<std::string>{"letters", "numbers", "symbols", "custom"}));
}

TEST(MorseCodeTest, EncodeAndToMorse) {
  const std::pair<const char*, const char*> encodes[] = {
      {"Hi 2u", ".... .. / ..--- ..-"},
      {" a  b ", ".- / -..."},
      {"", ""},
      {" \t\n", ""},
      {"BLUE", "-... .-.. ..- ."},
      // Characters outside the table: mark, hexadecimal code point, mark.
      {"é", "..-- -.-. ----. ..--"},  // upper-cased to U+00C9
      {"É1", "..-- -.-. ----. ..-- .----"},
      {"中\xE3\x80\x80文",
       "..-- ....- . ..--- -.. ..-- ..-- ...-- ----- ----- ----- ..-- "
       "..-- -.... ..... ---.. --... ..--"},                           // U+3000 stays in the word
      {"\xF0\x9F\x98\x80", "..-- .---- ..-. -.... ----- ----- ..--"},  // one escape, not two
      {"ß", "... ..."},
  };
  for (const auto& [in, out] : encodes) EXPECT_EQ(MorseCode::encode(in), out) << in;

  EXPECT_EQ(MorseCode::toMorse("SOS SOS"), "... --- ... / ... --- ...");
  EXPECT_EQ(MorseCode::toMorse("a  b"), ".- / / -...");
  EXPECT_EQ(MorseCode::toMorse("a\tb\nc"), ".- -... -.-.");  // only the blank is a word gap
  EXPECT_EQ(MorseCode::toMorse("a中b"), ".- -...");
}

TEST(MorseCodeTest, Decode) {
  const std::pair<const char*, const char*> cases[] = {
      {"... --- ... / ... --- ...", "SOS SOS"},
      {"...//...", "S  S"},
      {"..- .-.", "UR"},
      {"..-", "U"},
      {"..- .-", "UA"},  // no longer an escape
      {"........", ""},  // not in the table
      {" / .- / ", "A"},
      {"..-- .-", "\n"},                                      // an escape without its closing mark still reads
      {"..-- ..--", ""},                                      // no digits: nothing
      {"..-- ...-- ----- ----- ----- ..--", "\xE3\x80\x80"},  // escaped U+3000 is kept
      // Beyond U+10FFFF, surrogates and endless digit runs never stop the program.
      {"..-- .---- .---- ----- ----- ----- ----- ..--", "\xEF\xBF\xBD"},
      {"..-- -.. ---.. ----- ----- ..--", "\xEF\xBF\xBD"},
      {"..-- ..-. ..-. ..-. ..-. ..-. ..-. ..-. ..-. ..-. ..-. ..-. ..-. ..--", "\xEF\xBF\xBD"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(MorseCode::decode(in), out) << in;
}

// Every text of table characters comes back as it was sent (upper case, single blanks),
// and so does any text with characters outside the table.
TEST(MorseCodeTest, EncodeDecodeRoundTrips) {
  for (const char* t : {"BLUE", "VU2ABC", "UDP", "U2 U0 UA UF", "CQ DE BG4ABC K", "É1", "Ü5", "73 ES 中文 😀!",
                        "A\xE3\x80\x80"
                        "B",
                        "(1/2)=?"}) {
    EXPECT_EQ(MorseCode::decode(MorseCode::encode(t)), velkor::shared::text::toUpper(t)) << t;
  }
  std::string pool;
  for (const auto& [ch, code] : MorseCode::MAP) pool += ch;
  std::mt19937 rng(3);
  for (int i = 0; i < 3000; ++i) {
    std::string t(1 + rng() % 12, ' ');
    for (char& c : t) c = pool[rng() % pool.size()];
    std::string normal;  // single blanks, none at the ends
    for (char c : t) {
      if (c == ' ' && (normal.empty() || normal.back() == ' ')) continue;
      normal += c;
    }
    while (!normal.empty() && normal.back() == ' ') normal.pop_back();
    ASSERT_EQ(MorseCode::decode(MorseCode::encode(t)), normal) << t;
  }
}

TEST(MorseCodeTest, Timeline) {
  EXPECT_EQ(MorseCode::timeline(".-", 20), steps({60, -60, 180}));
  EXPECT_EQ(MorseCode::timeline("- -", 20), steps({180, -180, 180}));
  EXPECT_EQ(MorseCode::timeline("", 20), steps({}));
  EXPECT_EQ(MorseCode::timeline("abc", 20), steps({}));
  EXPECT_EQ(MorseCode::timeline(".", 0), steps({1200}));
  EXPECT_EQ(MorseCode::timeline(".", 500), steps({12}));
  EXPECT_EQ(MorseCode::timeline(". - /", 7), steps({171, -514, 514, -514, -1200}));
  EXPECT_EQ(MorseCode::timeline(" ./x", 20), steps({-180, 60, -420}));
  EXPECT_EQ(toString(MorseStep{true, 60}), "MorseStep(isTone=true, durationMs=60)");
}

// The timelines below were rendered as a tone and read back by multimon-ng's CW decoder
// (tools/gen_morse_fixture.py); they must not change unnoticed.
TEST(MorseCodeTest, TimelinesReadByAnIndependentDecoder) {
  const auto rows = velkor::testing::readTsv(VELKOR_FIXTURES_DIR "/morse/multimon_cw.tsv");
  ASSERT_EQ(rows.size(), 21u);
  for (const auto& f : rows) {
    ASSERT_EQ(f.size(), 5u);
    const int wpm = *velkor::shared::text::parseInt32(f[0]);
    EXPECT_EQ(MorseCode::toMorse(f[1]), f[2]);
    EXPECT_EQ(stepsText(MorseCode::timeline(f[2], wpm)), f[3]) << f[1] << " at " << wpm;
    EXPECT_EQ(f[4], f[1]);
  }
}
