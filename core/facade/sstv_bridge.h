#pragma once
// The app's one door to the SSTV codec. Keeps no state, runs on the caller's thread and
// never throws for the content of a recording: decoding failures come back as an outcome
// with success false and a Chinese message, encoding failures as an empty buffer.
// Audio is the PCM byte format of pcm16.h at sampleRate; pixels are 0xRRGGBB, row-major.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velkor::facade {

struct SstvModeInfo {
  int visCode = 0;
  std::string name;  // display name, e.g. "PD-120"
  int width = 0;
  int height = 0;
  double frameSeconds = 0.0;  // picture part without the VIS header
  bool operator==(const SstvModeInfo&) const = default;
};

struct SstvDecodeOutcome {
  bool success = false;
  std::string error;
  std::string modeName;
  int width = 0;
  int height = 0;
  std::vector<std::int32_t> pixels;
  double hedrShiftHz = 0.0;  // offset of the received tones from nominal
  double slantRatio = 0.0;   // measured line period over the nominal one
  int decodedLines = 0;
  bool operator==(const SstvDecodeOutcome&) const = default;
};

std::string toString(const SstvModeInfo& v);
std::string toString(const SstvDecodeOutcome& v);

class SstvBridge {
 public:
  static constexpr int SAMPLE_RATE = 48000;
  // Longest recording accepted: far beyond the longest mode, short of exhausting memory.
  static constexpr int MAX_RECORDING_MINUTES = 20;

  static int sampleRate() { return SAMPLE_RATE; }
  // Every mode of the table, in table order.
  static std::vector<SstvModeInfo> modes();
  // forcedVis 0 (or a code no mode has) detects the VIS header; any other code forces its mode.
  static SstvDecodeOutcome decodePcm(std::span<const std::uint8_t> bytes, int forcedVis);
  // The whole transmission, VIS header included; empty when the arguments cannot be encoded
  // (size not positive, fewer pixels than width × height, unknown VIS code).
  static std::vector<std::uint8_t> encodePcm(std::span<const std::int32_t> pixels, int width, int height, int forcedVis,
                                             double freqOffsetHz);

 private:
  static SstvDecodeOutcome failure(std::string message);
};

}  // namespace velkor::facade
