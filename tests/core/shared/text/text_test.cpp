/*
 * Tests the text helpers: UTF-16 length and truncation on UTF-8 strings, UTF-8 validation and
 * repair, a fixed whitespace set used by the trimming functions, full Unicode case mapping, strict
 * number parsing and formatting, saturating conversion from double to integer, and secret masking.
 * Trimming from the end scans backwards, so it is checked against a forward-decoding reference on
 * malformed samples.
 */
#include "core/shared/text/text.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace t = velkor::shared::text;

TEST(Utf16, LengthCountsSurrogatePairsAsTwo) {
  EXPECT_EQ(t::utf16Length(""), 0u);
  EXPECT_EQ(t::utf16Length("abc"), 3u);
  EXPECT_EQ(t::utf16Length("卫星"), 2u);
  // A character outside the Basic Multilingual Plane counts as two UTF-16 units.
  EXPECT_EQ(t::utf16Length("a😀b"), 4u);
}

TEST(Utf16, TruncationNeverSplitsAPair) {
  EXPECT_EQ(t::truncateUtf16("a😀b", 1), "a");
  EXPECT_EQ(t::truncateUtf16("a😀b", 2), "a");  // would split the pair: one unit earlier
  EXPECT_EQ(t::truncateUtf16("a😀b", 3), "a😀");
  EXPECT_EQ(t::truncateUtf16("a😀b", 99), "a😀b");
  // The slice bounds are UTF-16 units; a start that falls inside the pair skips the rest of the
  // pair.
  EXPECT_EQ(t::utf16Slice("a😀b", 2, 4), "b");
  EXPECT_EQ(t::utf16Slice("卫星数据", 1, 3), "星数");
}

TEST(Utf16, RoundTripAndInvalidInput) {
  const std::string s = "Velkor 卫星 😀";
  EXPECT_EQ(t::toUtf8(t::toUtf16(s)), s);
  EXPECT_FALSE(t::isValidUtf8("\xC3"));
  EXPECT_FALSE(t::isValidUtf8("\xED\xA0\x80"));  // encoded surrogate
  EXPECT_FALSE(t::isValidUtf8("\xC0\xAF"));      // overlong
  EXPECT_TRUE(t::isValidUtf8("\xEF\xBF\xBD"));   // a real U+FFFD
  // An invalid byte is replaced by the three UTF-8 bytes of U+FFFD.
  EXPECT_EQ(t::sanitizeUtf8("a\xFF"
                            "b"),
            "a\xEF\xBF\xBD"
            "b");
  // A lone surrogate in UTF-16 input also becomes U+FFFD.
  EXPECT_EQ(t::toUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Whitespace, TrimUsesTheCoreSet) {
  // The set includes tab, newline, U+3000 and U+00A0.
  EXPECT_EQ(t::trim("\t\u3000 ISS \u00A0\n"), "ISS");
  EXPECT_EQ(t::trim("\u0085x\u0085"), "\u0085x\u0085");  // NEL is not whitespace here
  // U+2028 counts as whitespace as well.
  EXPECT_TRUE(t::isBlank(" \u2028\u3000"));
  EXPECT_FALSE(t::isBlank(" x "));
  EXPECT_EQ(t::trimStart("  a "), "a ");
  EXPECT_EQ(t::trimEnd("  a "), "  a");
  EXPECT_EQ(t::trimEnd("卫星\u3000\u2028 "), "卫星");
  EXPECT_EQ(t::trimEnd("a\xA0"), "a\xA0");        // a stray continuation byte is not a space
  EXPECT_EQ(t::trimEnd("a\xC2\xA0"), "a");        // U+00A0 is
  EXPECT_EQ(t::trimEnd("\xE3\x80"), "\xE3\x80");  // truncated sequence
  EXPECT_EQ(t::trimEnd("   "), "");
}

TEST(Whitespace, BackwardTrimAgreesWithAForwardScan) {
  // Reference: decode forward and keep everything up to the last non-space code point.
  const auto forwardTrimEnd = [](std::string_view s) {
    // lastEnd is where the last non-space code point ends; decodeUtf8 advances pos past each code
    // point, invalid bytes included.
    std::size_t pos = 0, lastEnd = 0;
    while (pos < s.size())
      if (!t::isWhitespace(t::decodeUtf8(s, pos))) lastEnd = pos;
    return s.substr(0, lastEnd);
  };
  // Samples mix valid spaces with stray continuation bytes, cut-off sequences and NEL, where a
  // backward scan could misread where a code point starts.
  const std::string samples[] = {
      "",
      " ",
      "a",
      " a ",
      "\xE3\x80\x80x\xE3\x80\x80",
      "x\xC2\xA0",
      "x\xE3",
      "\xE3\x80\x80\x80",
      "x\xE3\xE3\x80\x80",
      "\xF0\x9F\x98\x80 ",
      "\x80\x80\x80\x80 ",
      "a\xE2\x80\xA8\xE2\x80\xAF\t\r\n",
      "\xC2\x85",
      "x\xC2",
      "\xC2\xA0\xC2\xA0",
  };
  for (const auto& s : samples) EXPECT_EQ(t::trimEnd(s), forwardTrimEnd(s)) << s;
}

TEST(Case, FullUnicodeMappings) {
  // Mapping can change the length: ß becomes two letters.
  EXPECT_EQ(t::toUpper("straße"), "STRASSE");
  EXPECT_EQ(t::toUpper("ao-91 élan"), "AO-91 ÉLAN");
  EXPECT_EQ(t::toLower("ΣΑΤ"), "σατ");
  EXPECT_EQ(t::toLower("İ"), "i\u0307");
  EXPECT_EQ(t::toUpper("卫星"), "卫星");
  // Only ASCII letters change; é stays as it is.
  EXPECT_EQ(t::toUpperAscii("é-b"), "é-B");
  EXPECT_TRUE(t::equalsIgnoreCase("Iss", "iSS"));
}

TEST(Numbers, StrictIntegers) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  };
  // Only an optional sign followed by ASCII digits is accepted, with no spaces, decimals or
  // exponents; values beyond the int32 range are rejected rather than wrapped.
  const Case cases[] = {
      {"0", 0},
      {"+7", 7},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {" 1", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"--1", std::nullopt},
      {"١", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(t::parseInt32(c.text), c.value) << c.text;
  EXPECT_EQ(t::parseInt64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(t::parseInt64("9223372036854775808"), std::nullopt);
}

TEST(Numbers, Doubles) {
  // Overflow gives infinity, underflow gives 0 and "nan" is accepted; a comma decimal point, a
  // doubled sign and trailing spaces are rejected.
  EXPECT_EQ(t::parseDouble("39.9042"), 39.9042);
  EXPECT_EQ(t::parseDouble("+1.5"), 1.5);
  EXPECT_EQ(t::parseDouble("-0.25e2"), -25.0);
  EXPECT_EQ(t::parseDouble("1e999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(t::parseDouble("-1e999"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(t::parseDouble("1e-999"), 0.0);
  EXPECT_EQ(t::parseDouble("39,9"), std::nullopt);
  EXPECT_EQ(t::parseDouble(""), std::nullopt);
  EXPECT_EQ(t::parseDouble("+-1"), std::nullopt);
  EXPECT_EQ(t::parseDouble("1 "), std::nullopt);
  ASSERT_TRUE(t::parseDouble("nan").has_value());
  EXPECT_TRUE(std::isnan(*t::parseDouble("nan")));
}

TEST(Numbers, StandardDoubleText) {
  struct Case {
    double value;
    const char* text;
  };
  // The shortest text that round-trips, always with a decimal point; plain notation holds from
  // 0.001 up to but not including 1e7, and values outside it use an "E" exponent.
  const Case cases[] = {
      {26.5, "26.5"},
      {91.0, "91.0"},
      {1e7, "1.0E7"},
      {1e-4, "1.0E-4"},
      {0.001, "0.001"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {1234567.0, "1234567.0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.5e-10, "1.5E-10"},
      {-2.5e20, "-2.5E20"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(t::formatDouble(c.value), c.text);
  // Fixed notation with the given number of decimals: 2.345 at one decimal gives 2.3.
  EXPECT_EQ(t::formatFixed(2.345, 1), "2.3");
  EXPECT_EQ(t::formatFixed(-1.0, 2), "-1.00");
}

TEST(Numbers, SaturatingConversions) {
  // NaN gives 0, out-of-range values saturate, and in-range values are truncated toward zero, so
  // -3.9 gives -3.
  EXPECT_EQ(t::saturatingToInt32(std::nan("")), 0);
  EXPECT_EQ(t::saturatingToInt32(1e20), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(t::saturatingToInt32(-1e20), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(t::saturatingToInt32(-3.9), -3);
  EXPECT_EQ(t::saturatingToInt64(1e30), std::numeric_limits<std::int64_t>::max());
}

// Whole keys, percent-encoded keys and any piece of six bytes or more are masked; shorter
// coincidences and the rest of the text stay.
TEST(Secrets, MaskSecretHidesWholeKeysAndPieces) {
  const std::string key = "sk-VLKTEST-a1b2c3d4/Z9";
  struct Case {
    std::string message;
    std::string expected;
  };
  // Rows: the whole key, the key with "/" percent-encoded as %2F, key pieces of six bytes or more
  // on either side of stars, a cut-off key prefix, a 7-byte piece after a multi-byte character,
  // and pieces of 5 bytes that stay unmasked.
  const Case cases[] = {
      {"bad key " + key + " here", "bad key *** here"},
      {"url ?key=sk-VLKTEST-a1b2c3d4%2FZ9&x=1", "url ?key=***&x=1"},
      {"provided: sk-VLK****************d4/Z9", "provided: ***" + std::string(16, '*') + "d4/Z9"},
      {"cut at …sk-VLKTEST-a1b2", "cut at …***"},
      {"tail 中sk-VLKT", "tail 中***"},
      {"short sk-VL and a1b2c", "short sk-VL and a1b2c"},
      {"nothing secret", "nothing secret"},
  };
  for (const Case& c : cases) EXPECT_EQ(t::maskSecret(c.message, key), c.expected) << c.message;
  // A blank key masks nothing.
  EXPECT_EQ(t::maskSecret("a b", "  "), "a b");
  // A key of multi-byte characters is masked by whole characters.
  EXPECT_EQ(t::maskSecret("x 密钥匙 y", "钥匙开"), "x 密*** y");
}
