#include "core/shared/mini_json.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velkor::shared {
namespace {

using Value = MiniJson::Value;

// Builds the exact message of a grammar failure, so each case states only a position and the
// expected item.
std::string syntaxError(std::size_t position, const std::string& expected) {
  return "JSON 解析失败（位置 " + std::to_string(position) + "，期望 " + expected + "）";
}

// The message of the failure of reading `text` as an object, "null" when it has none.
std::string objectFailure(const std::string& text) {
  // Returns "no failure" when reading succeeds, a text that no error message matches.
  try {
    MiniJson::readObject(text);
  } catch (const MiniJson::Error& e) {
    return e.what();
  }
  return "no failure";
}

std::string arrayFailure(const std::string& text) {
  try {
    MiniJson::readArray(text);
  } catch (const MiniJson::Error& e) {
    return e.what();
  }
  return "no failure";
}

// Returns -12345 when the key or the number is missing, so the test carries on after the EXPECT
// failures are recorded.
double numberOf(const std::string& text) {
  const auto object = MiniJson::readObject(text);
  const Value* a = object.find("a");
  EXPECT_NE(a, nullptr);
  EXPECT_NE(a->asNumber(), nullptr) << text;
  return a && a->asNumber() ? *a->asNumber() : -12345;
}

std::string stringOf(const std::string& text) {
  const auto object = MiniJson::readObject(text);
  const Value* a = object.find("a");
  EXPECT_NE(a, nullptr);
  EXPECT_NE(a->asString(), nullptr) << text;
  return a && a->asString() ? *a->asString() : "<none>";
}

TEST(MiniJsonTest, ReadsEveryKindOfValue) {
  const auto object = MiniJson::readObject(R"({"s":"x","n":2.5,"t":true,"f":false,"z":null,"a":[1,"b"],"o":{"k":[]}})");
  ASSERT_EQ(object.size(), 7u);
  EXPECT_EQ(*object.find("s")->asString(), "x");
  EXPECT_EQ(*object.find("n")->asNumber(), 2.5);
  EXPECT_TRUE(*object.find("t")->asBool());
  EXPECT_FALSE(*object.find("f")->asBool());
  EXPECT_TRUE(object.find("z")->isNull());
  EXPECT_EQ(*object.find("a")->asArray(), (MiniJson::Array{Value(1.0), Value("b")}));
  EXPECT_TRUE(object.find("o")->asObject()->find("k")->asArray()->empty());
  EXPECT_EQ(object.find("missing"), nullptr);
  EXPECT_EQ(object.find("s")->asNumber(), nullptr);
}

// The object keeps one entry per key: the first occurrence fixes its place and the last sets its
// value, so the size counts distinct keys.
TEST(MiniJsonTest, RepeatedKeyKeepsFirstPlaceAndTakesLaterValue) {
  const auto small = MiniJson::readObject(R"({"a":1,"b":0,"a":2})");
  ASSERT_EQ(small.size(), 2u);
  EXPECT_EQ(small.begin()->key, "a");
  EXPECT_EQ(*small.begin()->value.asNumber(), 2);

  // Past the size where the reader indexes keys the rule is the same.
  std::string text = "{";
  // Keys k0 to k39 get their own index as value; then k3 is set to 99 and k39 to -1, which leaves
  // 40 entries with k3 still at index 3.
  for (int i = 0; i < 40; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += "\"k3\":99,\"k39\":-1}";
  const auto large = MiniJson::readObject(text);
  ASSERT_EQ(large.size(), 40u);
  EXPECT_EQ((large.begin() + 3)->key, "k3");
  EXPECT_EQ(*(large.begin() + 3)->value.asNumber(), 99);
  EXPECT_EQ(*large.find("k39")->asNumber(), -1);
}

// Leading zeros, a trailing or leading dot and a plus sign are all accepted, none of which strict
// JSON allows.
TEST(MiniJsonTest, Numbers) {
  const std::vector<std::pair<std::string, double>> cases = {
      {R"({"a":-5})", -5},  {R"({"a":1e3})", 1000}, {R"({"a":01})", 1},      {R"({"a":5.})", 5},
      {R"({"a":.5})", 0.5}, {R"({"a":+7})", 7},     {R"({"a":2E-2})", 0.02}, {R"({"a":-0})", -0.0},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(numberOf(text), expected) << text;
  // Negative zero keeps its sign bit, which the equality check alone cannot show.
  EXPECT_TRUE(std::signbit(numberOf(R"({"a":-0})")));
  // Beyond the double range reads as infinity, as the platform conversion gives it.
  EXPECT_EQ(numberOf(R"({"a":1e999})"), INFINITY);
  EXPECT_EQ(numberOf(R"({"a":-1e999})"), -INFINITY);
  EXPECT_EQ(numberOf(R"({"a":1e-999})"), 0.0);
}

TEST(MiniJsonTest, Strings) {
  EXPECT_EQ(stringOf(R"({"a":"\u4e2d"})"), "中");
  EXPECT_EQ(stringOf(R"({"a":"\ud83d\ude00"})"), "😀");
  EXPECT_EQ(stringOf(R"({"a":"\"\\\/\n\r\t"})"), "\"\\/\n\r\t");
  EXPECT_EQ(stringOf(R"({"a":""})"), "");
  EXPECT_EQ(stringOf("{\"a\":\"tab\there\x01\"}"), "tab\there\x01");  // raw control characters pass
  EXPECT_EQ(stringOf(R"({"a":"\u0041\u00e9"})"), "Aé");
  // Halves of a surrogate pair without their partner become U+FFFD.
  EXPECT_EQ(stringOf(R"({"a":"\ud83dx"})"), "\uFFFDx");
  // A lone low half, a high half at the end of the string, and a high half followed by a
  // non-surrogate escape each become U+FFFD, and the following character is kept.
  EXPECT_EQ(stringOf(R"({"a":"\ude00"})"), "\uFFFD");
  EXPECT_EQ(stringOf(R"({"a":"\ud83d"})"), "\uFFFD");
  EXPECT_EQ(stringOf(R"({"a":"\ud83d\u0041"})"), "\uFFFDA");
  // A repeated high half gives up only the first, and the second pairs with the low half.
  EXPECT_EQ(stringOf(R"({"a":"\ud83d\ud83d\ude00"})"), "\uFFFD😀");
  // Malformed UTF-8 in the input reads as U+FFFD.
  EXPECT_EQ(stringOf("{\"a\":\"x\xff\"}"), "x\uFFFD");
}

TEST(MiniJsonTest, WhitespaceAndTrailingText) {
  EXPECT_TRUE(MiniJson::readObject("{} trailing words").empty());
  // Whitespace covers U+3000, U+00A0 and U+2003 as well as the four JSON blanks.
  EXPECT_TRUE(MiniJson::readObject(" \t\r\n\u3000\u00a0{ }").empty());
  // Reading stops at the bracket that closes the array, and the extra brackets after it are
  // ignored.
  EXPECT_EQ(MiniJson::readArray("[ 1 , 2 ]]]").size(), 2u);
  EXPECT_EQ(*MiniJson::readObject("{\u2003\"a\"\u3000:\u3000true\u3000}").find("a")->asBool(), true);
}

// A malformed number run such as 1.2.3 is reported at the position just past the run (10), while a
// value that cannot start at all, like False or Infinity, is reported at its first character (5).
// \b and \f are rejected as escapes. For the last case, { " are units 0 and 1, 中 is 2, 😀 is 3 and
// 4, the closing quote is 5 and the colon 6, so tru sits at 7.
TEST(MiniJsonTest, GrammarFailuresCarryPositionAndExpectation) {
  const std::vector<std::pair<std::string, std::string>> objectCases = {
      {R"({"a":1,})", syntaxError(7, "'\"'")},
      {R"({"a":tru})", syntaxError(5, "true")},
      {R"({"a":nul})", syntaxError(5, "null")},
      {R"({"a":False})", syntaxError(5, "数字")},
      {R"({"a":"x\by"})", syntaxError(9, "转义字符")},
      {R"({"a":"x\fy"})", syntaxError(9, "转义字符")},
      {R"({"a":"x\中"})", syntaxError(9, "转义字符")},
      {R"({"a" 1})", syntaxError(5, "':'")},
      {R"({"a":1 "b":2})", syntaxError(7, "对象分隔符")},
      {R"({a:1})", syntaxError(1, "'\"'")},
      {R"({"a":})", syntaxError(5, "数字")},
      {R"({"a":1)", syntaxError(6, "输入结束")},
      {R"({"a":)", syntaxError(5, "输入结束")},
      {R"({"a":1.2.3})", syntaxError(10, "数字")},
      {R"({"a":-})", syntaxError(6, "数字")},
      {R"({"a":1e})", syntaxError(7, "数字")},
      {R"({"a":Infinity})", syntaxError(5, "数字")},
      {R"({"a":NaN})", syntaxError(5, "数字")},
      {"{\"a\":\u0663}", syntaxError(6, "数字")},  // a non-ASCII digit is scanned, not converted
      {"", syntaxError(0, "'{'")},
      {" \u3000 ", syntaxError(3, "'{'")},
      {"[1,2]", syntaxError(0, "'{'")},
      // Positions count UTF-16 units: 中 is one, 😀 two.
      {R"({"中😀":tru})", syntaxError(7, "true")},
  };
  for (const auto& [text, message] : objectCases) EXPECT_EQ(objectFailure(text), message) << text;

  // A trailing comma in an array fails at the ']' where a value should start.
  const std::vector<std::pair<std::string, std::string>> arrayCases = {
      {"[1,]", syntaxError(3, "数字")},  {"[1 2]", syntaxError(3, "数组分隔符")}, {"[1,", syntaxError(3, "输入结束")},
      {"[", syntaxError(1, "输入结束")}, {"{}", syntaxError(0, "'['")},
  };
  for (const auto& [text, message] : arrayCases) EXPECT_EQ(arrayFailure(text), message) << text;
}

TEST(MiniJsonTest, StringsCutShortAndBadUnicodeEscapesFailWithoutMessage) {
  const std::vector<std::pair<std::string, MiniJson::Error::Kind>> cases = {
      {R"({"a":"abc)", MiniJson::Error::Kind::IndexOutOfRange},
      {"{\"a\":\"abc\\", MiniJson::Error::Kind::IndexOutOfRange},
      {R"({"a":"\u12)", MiniJson::Error::Kind::IndexOutOfRange},
      {R"({"a":"\u12"})", MiniJson::Error::Kind::NumberFormat},
      {R"({"a":"\uzzzz"})", MiniJson::Error::Kind::NumberFormat},
      {R"({"a":"\u中中)", MiniJson::Error::Kind::IndexOutOfRange},
      {R"({"ab)", MiniJson::Error::Kind::IndexOutOfRange},
  };
  for (const auto& [text, kind] : cases) {
    try {
      MiniJson::readObject(text);
      ADD_FAILURE() << "no failure: " << text;
    } catch (const MiniJson::Error& e) {
      EXPECT_EQ(e.kind(), kind) << text;
      EXPECT_FALSE(e.message().has_value()) << text;
      EXPECT_STREQ(e.what(), "null");
    }
  }
}

TEST(MiniJsonTest, NestingIsCapped) {
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // Exactly MAX_DEPTH levels read as one outer array of size 1.
  EXPECT_EQ(MiniJson::readArray(nested(MiniJson::MAX_DEPTH)).size(), 1u);
  // The error position is the index of the first bracket past the cap.
  EXPECT_EQ(arrayFailure(nested(MiniJson::MAX_DEPTH + 1)), syntaxError(256, "嵌套不超过 256 层"));
  // A hostile body of 100 000 brackets fails the same way instead of exhausting the stack.
  EXPECT_EQ(arrayFailure(std::string(100000, '[')), syntaxError(256, "嵌套不超过 256 层"));
  std::string objects;
  for (int i = 0; i < 300; ++i) objects += "{\"a\":";
  // Each object level is the five characters {"a":, so the first level past the cap starts at 256
  // × 5 = 1280.
  EXPECT_EQ(objectFailure(objects), syntaxError(256 * 5, "嵌套不超过 256 层"));
}

TEST(MiniJsonTest, ParserMembersFollowTheCallingPattern) {
  // skipWs moves the position to 2, peek reads a character without consuming it and expect
  // consumes it; after that, peek at the end throws but skipWs does not.
  MiniJson::Parser parser("  x");
  parser.skipWs();
  EXPECT_EQ(parser.position(), 2u);
  EXPECT_EQ(parser.peek(), U'x');
  parser.expect('x');
  EXPECT_THROW(parser.peek(), MiniJson::Error);
  parser.skipWs();  // at the end, without failing
}

}  // namespace
}  // namespace velkor::shared
