#pragma once
// Everything the AI tools know of the app, and the two things they may do to it, pass
// through AiAppFacade. The app implements it over its live stores; the tools only read the
// snapshot records it hands out. Missing data is null, an empty list or zero fields.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velkor::ai {

// One satellite of the app's list with its current or next pass. Without a pass
// (hasPass false) the pass fields are zero and visible/isGeo are false.
struct AiSatelliteInfo {
  std::int32_t norad = 0;
  std::string name;
  std::string modesCsv;  // mode names joined by ",", "" when unknown
  bool visible = false;
  bool hasPass = false;
  std::int64_t aosMs = 0;
  std::int64_t losMs = 0;
  double maxElevationDeg = 0;
  std::int32_t aosAzimuthDeg = 0;
  std::int32_t losAzimuthDeg = 0;
  bool isGeo = false;
  std::string status;  // latest AMSAT report, "" when none
  bool operator==(const AiSatelliteInfo&) const = default;
};

struct AiRadioInfo {
  std::string name;
  std::int64_t uplinkHz = 0;    // 0 when none
  std::int64_t downlinkHz = 0;  // 0 when none
  std::string mode;
  std::string status;
  // Exactly "active"; other spellings are not.
  bool isActive() const { return status == "active"; }
  bool operator==(const AiRadioInfo&) const = default;
};

struct AiLocationInfo {
  double latitude = 0;
  double longitude = 0;
  double altitudeM = 0;
  bool operator==(const AiLocationInfo&) const = default;
};

struct AiTleInfo {
  std::string name;
  std::string line1;
  std::string line2;
  bool operator==(const AiTleInfo&) const = default;
};

struct AiFt8Decode {
  std::int64_t timeMs = 0;
  std::string message;
  double snrDb = 0;
  double freqHz = 0;
  bool operator==(const AiFt8Decode&) const = default;
};

struct AiQsoSummary {
  std::string callsign;
  std::string grid;
  std::string band;
  std::string mode;
  std::int64_t qsoTimeMs = 0;
  bool isComplete = false;
  bool operator==(const AiQsoSummary&) const = default;
};

struct AiFt8Snapshot {
  bool decoding = false;
  std::vector<AiFt8Decode> decoded;
  std::vector<AiQsoSummary> qso;  // FT8 contacts only
  bool operator==(const AiFt8Snapshot&) const = default;
};

struct AiAprsStationSummary {
  std::string callsign;
  double latitude = 0;
  double longitude = 0;
  std::int64_t timestampMs = 0;
  std::string comment;
  bool operator==(const AiAprsStationSummary&) const = default;
};

struct AiAprsSnapshot {
  bool connected = false;
  std::vector<AiAprsStationSummary> stations;
  bool operator==(const AiAprsSnapshot&) const = default;
};

// Synchronous, read at the moment of the call. Called on the engine's thread.
class AiAppFacade {
 public:
  virtual ~AiAppFacade() = default;
  virtual std::optional<std::string> amsatStatus(std::int32_t norad) = 0;
  virtual std::optional<AiAprsSnapshot> aprsSnapshot() = 0;
  virtual std::optional<AiFt8Snapshot> ft8Snapshot() = 0;
  virtual std::optional<AiLocationInfo> location() = 0;
  virtual std::int64_t nowMs() = 0;
  // Actions "open_screen" (screen key) and "add_pass_reminder" (norad); answers a line
  // for the model, also for actions it does not know.
  virtual std::string performAction(const std::string& action, std::int32_t norad, const std::string& screen) = 0;
  virtual std::vector<AiQsoSummary> qsoRecords() = 0;
  virtual std::vector<AiRadioInfo> radios(std::int32_t norad) = 0;
  virtual std::vector<AiSatelliteInfo> satellites() = 0;
  virtual std::optional<AiTleInfo> tle(std::int32_t norad) = 0;
};

std::string toString(const AiSatelliteInfo& v);
std::string toString(const AiRadioInfo& v);
std::string toString(const AiLocationInfo& v);
std::string toString(const AiTleInfo& v);
std::string toString(const AiFt8Decode& v);
std::string toString(const AiQsoSummary& v);
std::string toString(const AiFt8Snapshot& v);
std::string toString(const AiAprsStationSummary& v);
std::string toString(const AiAprsSnapshot& v);

}  // namespace velkor::ai
