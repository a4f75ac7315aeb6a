/*
 * Declares the built-in tools as singletons over a shared base. BuiltinAiTool stores each tool's
 * AiToolSpec and answers toolSpec() from it, while each concrete tool supplies only its execute
 * over the facade and the parsed argument object. Constructors are private and reached only
 * through each class's static instance(), so a tool can't be built twice or copied. The toolbox
 * keeps plain pointers to these instances, which stay valid for the life of the process.
 */
#pragma once
// The twelve built-in tools, in toolbox order. Each is one stateless process-wide instance
// (created on first use, safe against racing threads) whose description never changes.

#include "core/ai/ai_toolbox.h"

namespace velkor::ai {

// A tool whose description is fixed at construction.
class BuiltinAiTool : public AiTool {
 public:
  // Returns a reference to the stored spec, so callers may keep it as long as the tool instance
  // lives, which for these singletons is the whole process.
  const AiToolSpec& toolSpec() const override { return toolSpec_; }

 protected:
  // Protected, so only a concrete tool can supply its spec; the spec is taken by value and moved
  // in, and no method changes it afterwards.
  explicit BuiltinAiTool(AiToolSpec toolSpec) : toolSpec_(std::move(toolSpec)) {}

 private:
  AiToolSpec toolSpec_;
};

// get_zone_info
class ZoneInfoTool final : public BuiltinAiTool {
 public:
  static const ZoneInfoTool& instance();
  // Reads its arguments from args and reaches app data only through the facade, keeping nothing
  // between calls, so one instance can serve every toolbox.
  AiToolResult execute(AiAppFacade& facade, const Json::Obj& args) const override;

 private:
  // Private, so instance() is the only way to obtain the tool and its spec is built once.
  ZoneInfoTool();
};

// get_satellite_passes
class SatellitePassesTool final : public BuiltinAiTool {
 public:
  static const SatellitePassesTool& instance();
  AiToolResult execute(AiAppFacade& facade, const Json::Obj& args) const override;

 private:
  SatellitePassesTool();
};

// get_satellite_live
class SatelliteLiveTool final : public BuiltinAiTool {
 public:
  static const SatelliteLiveTool& instance();
  AiToolResult execute(AiAppFacade& facade, const Json::Obj& args) const override;

 private:
  SatelliteLiveTool();
};

// get_satellite_transmitters
class SatelliteTransmittersTool final : public BuiltinAiTool {
 public:
  static const SatelliteTransmittersTool& instance();
  AiToolResult execute(AiAppFacade& facade, const Json::Obj& args) const override;

 private:
  SatelliteTransmittersTool();
};

// search_satellites
class SearchSatellitesTool final : public BuiltinAiTool {
 public:
  static const SearchSatellitesTool& instance();
  AiToolResult execute(AiAppFacade& facade, const Json::Obj& args) const override;

 private:
  SearchSatellitesTool();
};

// get_amsat_status
class AmsatStatusTool final : public BuiltinAiTool {
 public:
  static const AmsatStatusTool& instance();
  AiToolResult execute(AiAppFacade& facade, const Json::Obj& args) const override;

 private:
  AmsatStatusTool();
};

// get_ft8_activity
class Ft8ActivityTool final : public BuiltinAiTool {
 public:
  static const Ft8ActivityTool& instance();
  AiToolResult execute(AiAppFacade& facade, const Json::Obj& args) const override;

 private:
  Ft8ActivityTool();
};

// get_aprs_stations
class AprsStationsTool final : public BuiltinAiTool {
 public:
  static const AprsStationsTool& instance();
  AiToolResult execute(AiAppFacade& facade, const Json::Obj& args) const override;

 private:
  AprsStationsTool();
};

// search_qso_log
class QsoLogTool final : public BuiltinAiTool {
 public:
  static const QsoLogTool& instance();
  AiToolResult execute(AiAppFacade& facade, const Json::Obj& args) const override;

 private:
  QsoLogTool();
};

// get_utc_time
class UtcTimeTool final : public BuiltinAiTool {
 public:
  static const UtcTimeTool& instance();
  AiToolResult execute(AiAppFacade& facade, const Json::Obj& args) const override;

 private:
  UtcTimeTool();
};

// open_screen
class OpenScreenTool final : public BuiltinAiTool {
 public:
  static const OpenScreenTool& instance();
  AiToolResult execute(AiAppFacade& facade, const Json::Obj& args) const override;

 private:
  OpenScreenTool();
};

// add_pass_reminder
class PassReminderTool final : public BuiltinAiTool {
 public:
  // Same singleton pattern as the other tools: the toolbox stores the pointer to this reference
  // rather than owning a copy.
  static const PassReminderTool& instance();
  AiToolResult execute(AiAppFacade& facade, const Json::Obj& args) const override;

 private:
  PassReminderTool();
};

}  // namespace velkor::ai
