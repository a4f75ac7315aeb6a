#pragma once
// The core's tool host: the twelve built-in tools over one AiAppFacade, and what the tools
// share (argument readers, schema writer, satellite lookup, time text, QSO and card JSON).
// A tool never throws at the engine: every failure is an error result.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/ai/ai_app_facade.h"
#include "core/ai/ai_message.h"
#include "core/ai/json.h"

namespace velkor::ai {

// One built-in tool: a fixed description and a run over already parsed arguments. Stateless;
// each tool is one process-wide instance shared by every toolbox.
class AiTool {
 public:
  virtual ~AiTool() = default;
  virtual const AiToolSpec& toolSpec() const = 0;
  virtual AiToolResult execute(AiAppFacade& facade, const Json::Obj& args) const = 0;
};

class AiToolbox final : public AiToolHost {
 public:
  // The facade must outlive the toolbox.
  explicit AiToolbox(AiAppFacade& facade);

  const std::vector<const AiTool*>& tools() const { return tools_; }
  std::vector<AiToolSpec> specs() override;
  // Answers through the callback before returning; never throws.
  void execute(const AiToolCall& call, std::function<void(const AiToolResult&)> callback) override;

 private:
  AiToolResult run(const AiToolCall& call);
  AiAppFacade& facade_;
  std::vector<const AiTool*> tools_;
};

// ---- Argument and schema helpers ---------------------------------------------------------

// A JSON string member, trimmed; nothing when missing, of another kind or blank.
std::optional<std::string> argStr(const Json::Obj& args, std::string_view key);
// A member read by Json::intOrNull; no clamping.
std::optional<std::int32_t> argInt(const Json::Obj& args, std::string_view key);
// {"type":"object","properties":{name:{"type":…,"description":…},…}}, compact.
struct SchemaProperty {
  std::string name;
  std::string type;
  std::string description;
};
std::string schema(const std::vector<SchemaProperty>& properties);

// Error answer: the message as model text and summary, no card.
AiToolResult toolError(std::string modelText, std::string summary);

// ---- Result helpers -----------------------------------------------------------------------

struct LookupFound {
  AiSatelliteInfo satellite;
  bool operator==(const LookupFound&) const = default;
};
struct LookupFailed {
  std::string message;
  bool operator==(const LookupFailed&) const = default;
};
using Lookup = std::variant<LookupFound, LookupFailed>;
std::string toString(const Lookup& lookup);

// The one satellite of the facade's list that the model's text (name or NORAD number)
// means, or a sentence telling the model why not.
Lookup lookup(AiAppFacade& facade, const std::string& query);

// "YYYY-MM-DDTHH:MM:SSZ" in whole seconds (truncated toward zero).
std::string isoUtc(std::int64_t ms);

// {"callsign","grid","band","mode","time"(ms),"complete"}
Json toJson(const AiQsoSummary& qso);

// The satellite card of the chat screen; "" without a satellite.
std::string satelliteCardJson(const AiSatelliteInfo* satellite, AiAppFacade& facade);

// The pieces of a mode list "FM, SSB" trimmed, empty ones dropped.
std::vector<std::string> splitModes(std::string_view modesCsv);
// The same pieces as a JSON array of strings.
Json modesArray(std::string_view modesCsv);

// Nearest integer with halves up, saturated to 32 bits; throws std::invalid_argument for NaN.
std::int32_t roundHalfUp(double value);

}  // namespace velkor::ai
