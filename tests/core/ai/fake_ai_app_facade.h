/*
 * Stands in for AiAppFacade in the tool tests. Each override first appends its operation name to
 * calls, then returns the matching public field, so a test sets answers by assigning fields and
 * checks side effects through calls and actions. Lookups keyed by NORAD return nullopt, or an
 * empty list, for a number with no entry. performAction records its three arguments and returns
 * actionAnswer. satellites throws when throwOnSatellites is set.
 */
#pragma once
// A scripted AiAppFacade for the tool tests: plain fields to set, a log of the calls made.

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ai/ai_app_facade.h"

namespace velkor::ai::testing {

class FakeAiAppFacade : public AiAppFacade {
 public:
  std::vector<AiSatelliteInfo> satelliteList;
  std::map<std::int32_t, std::vector<AiRadioInfo>> radiosByNorad;
  std::map<std::int32_t, std::string> amsatByNorad;
  std::map<std::int32_t, AiTleInfo> tleByNorad;
  std::optional<AiLocationInfo> station;
  std::optional<AiFt8Snapshot> ft8;
  std::optional<AiAprsSnapshot> aprs;
  std::vector<AiQsoSummary> qsos;
  // 1700000000000 ms prints as 2023-11-14T22:13:20Z, the time the tests' expected strings are
  // built on.
  std::int64_t now = 1700000000000;
  std::string actionAnswer = "已完成";
  // When set, satellites() logs its call and then throws std::runtime_error carrying throwMessage.
  bool throwOnSatellites = false;
  std::string throwMessage = "boom";

  std::vector<std::string> calls;  // operation names in call order
  struct Action {
    std::string action;
    std::int32_t norad;
    std::string screen;
  };
  // One entry per performAction call, in call order; the fake never clears it.
  std::vector<Action> actions;

  std::optional<std::string> amsatStatus(std::int32_t norad) override {
    calls.push_back("amsatStatus");
    auto it = amsatByNorad.find(norad);
    if (it == amsatByNorad.end()) return std::nullopt;
    return it->second;
  }
  std::optional<AiAprsSnapshot> aprsSnapshot() override {
    calls.push_back("aprsSnapshot");
    return aprs;
  }
  std::optional<AiFt8Snapshot> ft8Snapshot() override {
    calls.push_back("ft8Snapshot");
    return ft8;
  }
  std::optional<AiLocationInfo> location() override {
    calls.push_back("location");
    return station;
  }
  std::int64_t nowMs() override {
    calls.push_back("nowMs");
    return now;
  }
  std::string performAction(const std::string& action, std::int32_t norad, const std::string& screen) override {
    calls.push_back("performAction");
    actions.push_back({action, norad, screen});
    return actionAnswer;
  }
  std::vector<AiQsoSummary> qsoRecords() override {
    calls.push_back("qsoRecords");
    return qsos;
  }
  std::vector<AiRadioInfo> radios(std::int32_t norad) override {
    calls.push_back("radios");
    auto it = radiosByNorad.find(norad);
    return it == radiosByNorad.end() ? std::vector<AiRadioInfo>{} : it->second;
  }
  std::vector<AiSatelliteInfo> satellites() override {
    calls.push_back("satellites");
    // The call is logged before the throw, so called("satellites") is true even when the call
    // failed.
    if (throwOnSatellites) throw std::runtime_error(throwMessage);
    return satelliteList;
  }
  std::optional<AiTleInfo> tle(std::int32_t norad) override {
    calls.push_back("tle");
    auto it = tleByNorad.find(norad);
    if (it == tleByNorad.end()) return std::nullopt;
    return it->second;
  }

  // Linear scan of calls. The fake never clears the log, so this sees every call since the test
  // last cleared it.
  bool called(const std::string& op) const {
    for (const auto& c : calls) {
      if (c == op) return true;
    }
    return false;
  }
};

// Builds a satellite with no pass; modes is kept as the raw comma-separated string.
inline AiSatelliteInfo satellite(std::int32_t norad, std::string name, std::string modes = "") {
  AiSatelliteInfo s;
  s.norad = norad;
  s.name = std::move(name);
  s.modesCsv = std::move(modes);
  return s;
}

// Marks a pass with fixed AOS azimuth 10 and LOS azimuth 200, values the tests' expected JSON
// repeats. visible marks the satellite as in pass.
inline AiSatelliteInfo withPass(AiSatelliteInfo s, std::int64_t aosMs, std::int64_t losMs, double maxElevation,
                                bool visible = false) {
  s.hasPass = true;
  s.aosMs = aosMs;
  s.losMs = losMs;
  s.maxElevationDeg = maxElevation;
  s.aosAzimuthDeg = 10;
  s.losAzimuthDeg = 200;
  s.visible = visible;
  return s;
}

}  // namespace velkor::ai::testing
