// The two tools that act on the app: open a screen, switch a pass reminder.

#include "core/ai/ai_tools.h"

namespace velkor::ai {

// The screen ids in the description only guide the model: execute does not check the value against
// them and passes the string unchanged to performAction.
OpenScreenTool::OpenScreenTool()
    : BuiltinAiTool({"open_screen", "打开页面",
                     "在 App 内跳转到指定页面。screen 取值：sstv_receive / sstv_gallery / cw / ft8 / aprs / qso_log / "
                     "satellite_list / reminder_list / ai_settings",
                     schema({{"screen", "string", "页面 id"}}), AiToolRisk::NAVIGATION, false}) {}

// A function-local static, so one shared instance is built on the first call and returned from
// then on.
const OpenScreenTool& OpenScreenTool::instance() {
  static const OpenScreenTool tool;
  return tool;
}

AiToolResult OpenScreenTool::execute(AiAppFacade& facade, const Json::Obj& args) const {
  const std::optional<std::string> screen = argStr(args, "screen");
  if (!screen) return toolError("缺少 screen 参数", "缺少参数");
  // The norad argument is 0 here because open_screen uses only the screen key.
  const std::string answer = facade.performAction("open_screen", 0, *screen);
  // The facade's line serves as both the model text and the summary, and it is never marked as an
  // error.
  return AiToolResult{answer, answer, false, ""};
}

PassReminderTool::PassReminderTool()
    : BuiltinAiTool({"add_pass_reminder", "设置过境提醒",
                     "为指定卫星的下一次过境创建本地提醒。只取 AOS 在未来的过境，正在过境的卫星会跳过本次。",
                     schema({{"satellite", "string", "卫星名称或 NORAD 编号"}}), AiToolRisk::SIDE_EFFECT, false}) {}

const PassReminderTool& PassReminderTool::instance() {
  static const PassReminderTool tool;
  return tool;
}

AiToolResult PassReminderTool::execute(AiAppFacade& facade, const Json::Obj& args) const {
  const std::optional<std::string> query = argStr(args, "satellite");
  if (!query) return toolError("缺少 satellite 参数", "缺少参数");
  Lookup found = lookup(facade, *query);
  // A failed lookup gives the same message to the model and to the summary.
  if (const auto* failed = std::get_if<LookupFailed>(&found)) return toolError(failed->message, failed->message);
  const AiSatelliteInfo& s = std::get<LookupFound>(found).satellite;
  const std::int64_t now = facade.nowMs();
  // A pass whose AOS has already come is refused. For example, now = 5000 and aosMs = 5000 is
  // refused, so a satellite that is passing right now gets no reminder.
  if (!s.hasPass || now >= s.aosMs) {
    return toolError(s.name + " 没有 AOS 在未来的过境，无法设置提醒", "没有可提醒的过境");
  }
  const std::string answer = facade.performAction("add_pass_reminder", s.norad, "");
  return AiToolResult{answer, answer, false, ""};
}

}  // namespace velkor::ai
