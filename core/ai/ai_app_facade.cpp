/*
 * Renders each AI snapshot record as a one-line text through RecordText: one add per field, in the
 * struct's declaration order, then done(). The FT8 and APRS snapshots turn their nested vectors
 * into a single field each through listText. The functions share no state and only read their
 * argument.
 */
#include "core/ai/ai_app_facade.h"

#include "core/shared/text/text_form.h"

namespace velkor::ai {

using shared::text::RecordText;

// Every field is written, pass fields included, so a satellite without a pass still shows hasPass
// false together with aosMs, losMs and both azimuths at zero, rather than leaving those keys out.
std::string toString(const AiSatelliteInfo& v) {
  return RecordText("AiSatelliteInfo")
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
  return RecordText("AiRadioInfo")
      .add("name", v.name)
      .add("uplinkHz", v.uplinkHz)
      .add("downlinkHz", v.downlinkHz)
      .add("mode", v.mode)
      .add("status", v.status)
      .done();
}

std::string toString(const AiLocationInfo& v) {
  return RecordText("AiLocationInfo")
      .add("latitude", v.latitude)
      .add("longitude", v.longitude)
      .add("altitudeM", v.altitudeM)
      .done();
}

std::string toString(const AiTleInfo& v) {
  // The same chain as the others, kept on one line because the record has only three fields.
  return RecordText("AiTleInfo").add("name", v.name).add("line1", v.line1).add("line2", v.line2).done();
}

std::string toString(const AiFt8Decode& v) {
  return RecordText("AiFt8Decode")
      .add("timeMs", v.timeMs)
      .add("message", v.message)
      .add("snrDb", v.snrDb)
      .add("freqHz", v.freqHz)
      .done();
}

std::string toString(const AiQsoSummary& v) {
  return RecordText("AiQsoSummary")
      .add("callsign", v.callsign)
      .add("grid", v.grid)
      .add("band", v.band)
      .add("mode", v.mode)
      .add("qsoTimeMs", v.qsoTimeMs)
      .add("isComplete", v.isComplete)
      .done();
}

// The decoded and qso vectors each become one field through listText, and the field is added even
// when the vector is empty.
std::string toString(const AiFt8Snapshot& v) {
  return RecordText("AiFt8Snapshot")
      .add("decoding", v.decoding)
      .add("decoded", shared::text::listText(v.decoded))
      .add("qso", shared::text::listText(v.qso))
      .done();
}

std::string toString(const AiAprsStationSummary& v) {
  return RecordText("AiAprsStationSummary")
      .add("callsign", v.callsign)
      .add("latitude", v.latitude)
      .add("longitude", v.longitude)
      .add("timestampMs", v.timestampMs)
      .add("comment", v.comment)
      .done();
}

// The stations list is handled the same way as the FT8 lists, as a single field next to the
// connected flag.
std::string toString(const AiAprsSnapshot& v) {
  return RecordText("AiAprsSnapshot")
      .add("connected", v.connected)
      .add("stations", shared::text::listText(v.stations))
      .done();
}

}  // namespace velkor::ai
