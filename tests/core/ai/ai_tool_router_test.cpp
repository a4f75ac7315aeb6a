/*
 * Checks AiToolRouter's keyword table, which maps user text to lists of tool names. route returns
 * the tools of every rule with a matching keyword, in table order rather than the order of the
 * words in the text. Keywords match without regard to case, but only where they do not touch a
 * letter, digit or underscore.
 */
#include "core/ai/ai_tool_router.h"

#include <set>

#include <gtest/gtest.h>

#include "core/ai/ai_toolbox.h"
#include "tests/core/ai/fake_ai_app_facade.h"

namespace velkor::ai {
namespace {

using Names = std::vector<std::string>;

const Names SATELLITE_TOOLS = {"get_satellite_passes", "get_satellite_live", "get_satellite_transmitters",
                               "search_satellites", "get_amsat_status"};

TEST(AiToolRouterTest, Routes) {
  const struct {
    std::string text;
    Names route;
  } cases[] = {
      {"", {}},
      {"  \n\t ", {}},
      {"你好", {}},
      {"ISS 什么时候过境？", SATELLITE_TOOLS},
      {"(ISS)", SATELLITE_TOOLS},
      {"帮我打开 FT8 页面", {"get_ft8_activity", "open_screen"}},
      {"mission control", {}},
      {"CQ zone", {"get_zone_info"}},
      {"cqzone", {}},
      {"明天下雨吗", {"get_weather"}},
      {"utc时间", {"get_utc_time"}},
      {"sstv和cw", {"cw_encode", "start_sstv_receive"}},
      {"这颗卫星", SATELLITE_TOOLS},
      {"a卫星", {}},
      {"卫星_", {}},
      {"卫星1", {}},
      {"ft8_log", {}},
      {"ft8, aprs; qso.", {"get_ft8_activity", "get_aprs_stations", "search_qso_log"}},
      // A blocked first hit does not hide a later one that counts.
      {"cwx cw", {"cw_encode"}},
      {"APRS 提醒 我在哪", {"get_zone_info", "get_aprs_stations", "add_pass_reminder"}},
      {"ÄPRS aprs", {"get_aprs_stations"}},
      {"\xff\xfe iss", SATELLITE_TOOLS},
  };
  for (const auto& c : cases) EXPECT_EQ(AiToolRouter::shared().route(c.text), c.route) << c.text;
  EXPECT_EQ(AiToolRouter::asFunction()("ISS"), SATELLITE_TOOLS);
}

TEST(AiToolRouterTest, TableNamesEachBuiltinToolOnce) {
  const auto& rules = AiToolRouter::shared().rules();
  ASSERT_EQ(rules.size(), 11u);
  EXPECT_EQ(rules[0].keywords, (Names{"定位", "分区", "网格", "maidenhead", "cq", "itu", "坐标", "经纬", "我在哪"}));
  EXPECT_EQ(rules[1].keywords,
            (Names{"卫星", "过境", "iss", "aos", "los", "转发器", "频率", "amsat", "tle", "仰角", "多普勒", "可打"}));
  EXPECT_EQ(rules[4].keywords, (Names{"qso", "日志", "通联", "联络记录", "通联记录"}));
  EXPECT_EQ(rules[10].keywords, (Names{"打开", "跳转", "进入", "页面", "界面"}));
  std::multiset<std::string> named;
  // Eleven rules name 15 entries in total, and each of the toolbox's twelve specs appears exactly
  // once. The remaining three entries are tools outside the spec list, such as cw_encode.
  for (const auto& rule : rules) named.insert(rule.tools.begin(), rule.tools.end());
  testing::FakeAiAppFacade facade;
  AiToolbox box(facade);
  for (const AiToolSpec& toolSpec : box.specs()) EXPECT_EQ(named.count(toolSpec.name), 1u) << toolSpec.name;
  EXPECT_EQ(named.size(), 15u);
}

TEST(AiToolRouterTest, KeywordMatchIgnoresCaseAndNeedsWordEdges) {
  EXPECT_TRUE(AiToolRouter::keywordMatches("The ISS", "iss"));
  EXPECT_TRUE(AiToolRouter::keywordMatches("iss", "ISS"));
  EXPECT_FALSE(AiToolRouter::keywordMatches("mission", "iss"));
  // An empty keyword never matches, and punctuation counts as a word edge.
  EXPECT_FALSE(AiToolRouter::keywordMatches("anything", ""));
  EXPECT_TRUE(AiToolRouter::keywordMatches("-cq-", "cq"));
}

}  // namespace
}  // namespace velkor::ai
