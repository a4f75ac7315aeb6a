/*
 * Routes a user's message to tool names by keyword. The constructor fills a fixed table of keyword
 * groups, each mapped to tool names. route lowers the text once, keeps every group that has a
 * keyword at a word boundary, and collects their tools in table order without duplicates. shared
 * gives one process-wide instance, which asFunction wraps for the engine.
 */
#include "core/ai/ai_tool_router.h"

#include <algorithm>

#include "core/shared/text/text.h"

namespace velkor::ai {

namespace text = velkor::shared::text;

// Keywords must already be lower case, because route lowers only the user's text. Chinese keywords
// have no ASCII neighbours to block them, so they match inside longer phrases, while "cw" matches
// "cw 练习" but not "cwop".
AiToolRouter::AiToolRouter()
    : rules_{
          {{"定位", "分区", "网格", "maidenhead", "cq", "itu", "坐标", "经纬", "我在哪"}, {"get_zone_info"}},
          {{"卫星", "过境", "iss", "aos", "los", "转发器", "频率", "amsat", "tle", "仰角", "多普勒", "可打"},
           {"get_satellite_passes", "get_satellite_live", "get_satellite_transmitters", "search_satellites",
            "get_amsat_status"}},
          {{"ft8", "解码", "js8", "wspr"}, {"get_ft8_activity"}},
          {{"aprs", "igate", "digipeater"}, {"get_aprs_stations"}},
          {{"qso", "日志", "通联", "联络记录", "通联记录"}, {"search_qso_log"}},
          {{"天气", "气温", "风力", "湿度", "下雨"}, {"get_weather"}},
          {{"时间", "utc", "几点", "星期"}, {"get_utc_time"}},
          {{"摩斯", "cw", "电码"}, {"cw_encode"}},
          {{"sstv", "慢扫描"}, {"start_sstv_receive"}},
          {{"提醒", "闹钟", "通知"}, {"add_pass_reminder"}},
          {{"打开", "跳转", "进入", "页面", "界面"}, {"open_screen"}},
      } {}

const AiToolRouter& AiToolRouter::shared() {
  static const AiToolRouter router;
  return router;
}

namespace {

// The check is ASCII only, so any byte of a multibyte character counts as a boundary.
bool isWordUnit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Both texts already lower-cased and valid UTF-8, so a byte hit starts and ends on
// character boundaries and the neighbouring byte is ASCII exactly when the character is.
bool occursAsWord(std::string_view hay, std::string_view needle) {
  if (needle.empty()) return false;
  std::size_t from = 0;
  while (true) {
    const std::size_t hit = hay.find(needle, from);
    if (hit == std::string_view::npos) return false;
    // The start and end of the text count as boundaries.
    const char before = hit == 0 ? ' ' : hay[hit - 1];
    const std::size_t end = hit + needle.size();
    const char after = end >= hay.size() ? ' ' : hay[end];
    if (!isWordUnit(before) && !isWordUnit(after)) return true;
    // The search resumes one byte on; in "iss2 iss" the first hit fails on the digit and the
    // second one succeeds.
    from = hit + 1;
  }
}

}  // namespace

bool AiToolRouter::keywordMatches(std::string_view value, std::string_view keyword) {
  // Unlike route, this also sanitizes and lowers the keyword.
  return occursAsWord(text::toLower(text::sanitizeUtf8(value)), text::toLower(text::sanitizeUtf8(keyword)));
}

std::vector<std::string> AiToolRouter::route(const std::string& userText) const {
  std::vector<std::string> out;
  const std::string_view trimmed = text::trim(userText);
  if (trimmed.empty()) return out;
  // Sanitizing before lowering gives the valid UTF-8 that occursAsWord relies on.
  const std::string lowered = text::toLower(text::sanitizeUtf8(trimmed));
  for (const Rule& rule : rules_) {
    const bool hit = std::any_of(rule.keywords.begin(), rule.keywords.end(),
                                 [&](const std::string& k) { return occursAsWord(lowered, k); });
    if (!hit) continue;
    for (const std::string& tool : rule.tools) {
      // A tool listed by several matching rules appears once, at its first position.
      if (std::find(out.begin(), out.end(), tool) == out.end()) out.push_back(tool);
    }
  }
  return out;
}

AiToolRouterFn AiToolRouter::asFunction() {
  // The lambda captures nothing and reaches the shared router on each call.
  return [](const std::string& userText) { return shared().route(userText); };
}

}  // namespace velkor::ai
