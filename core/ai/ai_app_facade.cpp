#include "core/ai/ai_app_facade.h"

#include "core/shared/text/text.h"
#include "core/shared/text/text_form.h"

namespace velkor::ai {
namespace {

namespace text = velkor::shared::text;

// "Type(a=1, b=x)"
class Fields {
 public:
  explicit Fields(const char* type) : out_(type) { out_ += '('; }
  Fields& add(const char* name, const std::string& v) {
    if (!first_) out_ += ", ";
    first_ = false;
    out_ += name;
    out_ += '=';
    out_ += v;
    return *this;
  }
  Fields& add(const char* name, std::int64_t v) { return add(name, std::to_string(v)); }
  Fields& add(const char* name, std::int32_t v) { return add(name, std::to_string(v)); }
  Fields& add(const char* name, double v) { return add(name, text::formatDouble(v)); }
  Fields& add(const char* name, bool v) { return add(name, std::string(v ? "true" : "false")); }
  std::string done() { return out_ + ')'; }

 private:
  std::string out_;
  bool first_ = true;
};

}  // namespace

std::string toString(const AiSatelliteInfo& v) {
  return Fields("AiSatelliteInfo")
      .add("norad", v.norad)
      .add("name", v.name)
      .add("modesCsv", v.modesCsv)
      .add("visible", v.visible)
      .add("hasPass", v.hasPass)
      .add("aosMs", v.aosMs)
      .add("losMs", v.losMs)
      .add("maxElevationDeg", v.maxElevationDeg)
      .add("aosAzimuthDeg", v.aosAzimuthDeg)
      .add("losAzimuthDeg", v.losAzimuthDeg)
      .add("isGeo", v.isGeo)
      .add("status", v.status)
      .done();
}

std::string toString(const AiRadioInfo& v) {
  return Fields("AiRadioInfo")
      .add("name", v.name)
      .add("uplinkHz", v.uplinkHz)
      .add("downlinkHz", v.downlinkHz)
      .add("mode", v.mode)
      .add("status", v.status)
      .done();
}

std::string toString(const AiLocationInfo& v) {
  return Fields("AiLocationInfo")
      .add("latitude", v.latitude)
      .add("longitude", v.longitude)
      .add("altitudeM", v.altitudeM)
      .done();
}

std::string toString(const AiTleInfo& v) {
  return Fields("AiTleInfo").add("name", v.name).add("line1", v.line1).add("line2", v.line2).done();
}

std::string toString(const AiFt8Decode& v) {
  return Fields("AiFt8Decode")
      .add("timeMs", v.timeMs)
      .add("message", v.message)
      .add("snrDb", v.snrDb)
      .add("freqHz", v.freqHz)
      .done();
}

std::string toString(const AiQsoSummary& v) {
  return Fields("AiQsoSummary")
      .add("callsign", v.callsign)
      .add("grid", v.grid)
      .add("band", v.band)
      .add("mode", v.mode)
      .add("qsoTimeMs", v.qsoTimeMs)
      .add("isComplete", v.isComplete)
      .done();
}

std::string toString(const AiFt8Snapshot& v) {
  return Fields("AiFt8Snapshot")
      .add("decoding", v.decoding)
      .add("decoded", shared::text::listText(v.decoded))
      .add("qso", shared::text::listText(v.qso))
      .done();
}

std::string toString(const AiAprsStationSummary& v) {
  return Fields("AiAprsStationSummary")
      .add("callsign", v.callsign)
      .add("latitude", v.latitude)
      .add("longitude", v.longitude)
      .add("timestampMs", v.timestampMs)
      .add("comment", v.comment)
      .done();
}

std::string toString(const AiAprsSnapshot& v) {
  return Fields("AiAprsSnapshot")
      .add("connected", v.connected)
      .add("stations", shared::text::listText(v.stations))
      .done();
}

}  // namespace velkor::ai
