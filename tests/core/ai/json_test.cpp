/*
 * Checks the Json value type: parse on good and malformed text, compact output from stringify, the
 * nesting limit, number formatting and clamping, string escaping, nodes shared between builders,
 * insertion-ordered objects, and the lenient intOrNull and boolOrNull readers. roundTrip parses
 * and writes back, showing rejected text as <absent>.
 */
#include "core/ai/json.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace velkor::ai {
namespace {

std::string roundTrip(std::string_view text) {
  const auto j = Json::parse(text);
  return j ? j->stringify() : "<absent>";
}

TEST(JsonTest, ParsesAndWritesBackCompactly) {
  struct Case {
    const char* in;
    const char* out;
  };
  // As the cases show, duplicate keys keep the first position with the last value. Leading zeros,
  // "1." and "-.5" are accepted. 1e999 overflows to 0 and 9223372036854775808 is clamped to the
  // int64 maximum. 1.5e-7, 12345678.5 and 1e19 are written in E notation, while 100 and 0.001 stay
  // plain.
  const Case cases[] = {
      {"null", "null"},
      {" \n {\"a\" : [1, true, false, null, \"x\"] } \r\n", "{\"a\":[1,true,false,null,\"x\"]}"},
      {"{\"a\":1,\"b\":2,\"a\":3}", "{\"a\":3,\"b\":2}"},
      {"-0", "0"},
      {"0.1", "0.1"},
      {"1E2", "100"},
      {"007", "7"},
      {"2.50", "2.5"},
      {"1.", "1"},
      {"-.5", "-0.5"},
      {"1e999", "0"},
      {"1.5e-7", "1.5E-7"},
      {"12345678.5", "1.23456785E7"},
      {"1e19", "1.0E19"},
      {"9223372036854775808", "9223372036854775807"},
      {"0.001", "0.001"},
      {"[]", "[]"},
      {"{}", "{}"},
      {"\"\\u0041\\u+041\"", "\"AA\""},
      {"\"\\ud83d\\ude00\"", "\"\xF0\x9F\x98\x80\""},
      {"\"\\ud83d\"", "\"\xEF\xBF\xBD\""},
      {"\"a\nb\"", "\"a\\nb\""},
      {"\"\\/\"", "\"/\""},
      // No-break and ideographic spaces between tokens.
      {"\xC2\xA0[1,\xE3\x80\x80"
       "2]",
       "[1,2]"},
  };
  for (const auto& c : cases) EXPECT_EQ(roundTrip(c.in), c.out) << c.in;
}

// Unlike "-.5" and "1.", a leading '+' and a bare ".5" are refused. So are trailing text, trailing
// commas, unquoted keys and cut-off literals or escapes.
TEST(JsonTest, RefusesMalformedText) {
  const char* bad[] = {
      "",    " ",      "{} x",        "{}{}",    "[1,]",  "{\"a\":1,}", "{a:1}", "[1 2]", "tru",
      "nul", "truex",  "\"\\u00zz\"", "\"\\u12", "\"abc", "\"\\x\"",    "-",     "1e",    "1e+",
      "[",   "{\"a\"", "{\"a\":}",    "\"\\",    "+1",    ".5",         "[1]]",
  };
  for (const char* text : bad) EXPECT_FALSE(Json::parse(text).has_value()) << text;
}

TEST(JsonTest, DeepNestingIsRefusedWithoutOverflow) {
  // 100000 opening brackets must be refused by the depth limit rather than by running out of
  // stack.
  EXPECT_FALSE(Json::parse(std::string(100000, '[')).has_value());
  // Exactly MAX_DEPTH levels parse; one more is refused.
  const std::string okDepth = std::string(Json::MAX_DEPTH, '[') + std::string(Json::MAX_DEPTH, ']');
  EXPECT_TRUE(Json::parse(okDepth).has_value());
  const std::string tooDeep = std::string(Json::MAX_DEPTH + 1, '[') + std::string(Json::MAX_DEPTH + 1, ']');
  EXPECT_FALSE(Json::parse(tooDeep).has_value());
  std::string objects;
  for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
  EXPECT_FALSE(Json::parse(objects).has_value());
}

TEST(JsonTest, NegativeZeroParsesAsNegativeZero) {
  const auto j = Json::parse("-0");
  ASSERT_TRUE(j && j->asNum());
  EXPECT_TRUE(std::signbit(*j->asNum()));
  // Equality tells -0 from +0, so it is more than a plain double ==.
  EXPECT_FALSE(*j == Json::num(0.0));
  EXPECT_TRUE(*j == Json::num(-0.0));
}

TEST(JsonTest, WritesEscapesAndNonFiniteNumbers) {
  EXPECT_EQ(Json::str("\x01\"\xC3\xA9").stringify(), "\"\\u0001\\\"\xC3\xA9\"");
  EXPECT_EQ(Json::str("\x1F\x7F/\b\f\n\r\t\\").stringify(), "\"\\u001f\x7F/\\b\\f\\n\\r\\t\\\\\"");
  // Non-finite numbers are written as 0, so the output stays valid JSON.
  EXPECT_EQ(Json::num(std::nan("")).stringify(), "0");
  EXPECT_EQ(Json::num(std::numeric_limits<double>::infinity()).stringify(), "0");
  EXPECT_EQ(Json::num(-std::numeric_limits<double>::infinity()).stringify(), "0");
  EXPECT_EQ(Json::num(2048.0).stringify(), "2048");
  EXPECT_EQ(Json::num(-3.0).stringify(), "-3");
  EXPECT_EQ(Json::num(0.6).stringify(), "0.6");
  EXPECT_EQ(Json::num(-12.25).stringify(), "-12.25");
  auto obj = Json::object();
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it is stored and written as 2^53.
  obj.asObj()->put("n", 9007199254740993LL);
  EXPECT_EQ(obj.stringify(), "{\"n\":9007199254740992}");
}

TEST(JsonTest, BuildersChainAndShareNodes) {
  auto inner = Json::object();
  inner.asObj()->put("x", 1);
  auto root = Json::object();
  root.asObj()->put("s", "t").put("i", 2).put("d", 1.5).put("b", true).putNull("z").put("o", inner);
  auto arr = Json::array();
  arr.asArr()->add("a").add(inner);
  root.asObj()->put("a", arr);
  inner.asObj()->put("y", false);  // later change shows in both places
  EXPECT_EQ(root.stringify(),
            "{\"s\":\"t\",\"i\":2,\"d\":1.5,\"b\":true,\"z\":null,\"o\":{\"x\":1,\"y\":false},"
            "\"a\":[\"a\",{\"x\":1,\"y\":false}]}");
  // The object under "o" is the same node as inner, not a copy.
  EXPECT_TRUE(root.asObj()->get("o")->asObj() == inner.asObj());
  EXPECT_EQ(root.asObj()->get("missing"), nullptr);
  EXPECT_EQ(root.asObj()->getStr("i"), nullptr);   // a number is not a string
  EXPECT_FALSE(Json::object() == Json::object());  // identity
}

TEST(JsonTest, LargeObjectsKeepOrderAndReplaceInPlace) {
  auto obj = Json::object();
  for (int i = 0; i < 100; ++i) obj.asObj()->put("k" + std::to_string(i), i);
  // Replacing an existing key keeps its position and the entry count.
  obj.asObj()->put("k3", "three");
  obj.asObj()->put("k50", "fifty");
  ASSERT_EQ(obj.asObj()->size(), 100u);
  EXPECT_EQ(obj.asObj()->entries()[3].first, "k3");
  EXPECT_EQ(*obj.asObj()->getStr("k50"), "fifty");
  EXPECT_EQ(obj.asObj()->get("k99")->intOrNull(), 99);
}

TEST(JsonTest, IntOrNullAndBoolOrNull) {
  // From a string: a leading '+' is allowed, but spaces, decimals, empty text and values outside
  // int32 are rejected. From a number: clamped to the int32 range, NaN becomes 0, and fractions
  // truncate toward zero.
  EXPECT_EQ(Json::str("+42").intOrNull(), 42);
  EXPECT_EQ(Json::str(" 42").intOrNull(), std::nullopt);
  EXPECT_EQ(Json::str("4.0").intOrNull(), std::nullopt);
  EXPECT_EQ(Json::str("").intOrNull(), std::nullopt);
  EXPECT_EQ(Json::str("2147483648").intOrNull(), std::nullopt);
  EXPECT_EQ(Json::num(3e9).intOrNull(), 2147483647);
  EXPECT_EQ(Json::num(-3e9).intOrNull(), -2147483647 - 1);
  EXPECT_EQ(Json::num(std::nan("")).intOrNull(), 0);
  EXPECT_EQ(Json::num(12.7).intOrNull(), 12);
  EXPECT_EQ(Json::num(-12.7).intOrNull(), -12);
  EXPECT_EQ(Json::boolean(true).intOrNull(), std::nullopt);
  // Only the exact lowercase strings count as booleans.
  EXPECT_EQ(Json::str("true").boolOrNull(), true);
  EXPECT_EQ(Json::str("false").boolOrNull(), false);
  EXPECT_EQ(Json::str("True").boolOrNull(), std::nullopt);
  EXPECT_EQ(Json::num(1).boolOrNull(), std::nullopt);
  EXPECT_EQ(Json().boolOrNull(), std::nullopt);
}

TEST(JsonTest, RawControlCharactersAndLongStringsPassThrough) {
  const auto j = Json::parse("\"a\x01\tb\"");
  ASSERT_TRUE(j && j->asStr());
  EXPECT_EQ(*j->asStr(), "a\x01\tb");
  // 3 << 20 is a 3 MiB string that must pass through intact.
  const std::string big(3 << 20, 'Q');
  const auto k = Json::parse("[\"" + big + "\"]");
  ASSERT_TRUE(k && k->asArr());
  EXPECT_EQ(*k->asArr()->list[0].asStr(), big);
}

}  // namespace
}  // namespace velkor::ai
