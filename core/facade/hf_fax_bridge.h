#pragma once
// The app's door to the HF weather-fax decoder: one call decodes a whole 48 kHz PCM
// recording into an aligned grey picture. Keeps no state and never throws for the content
// of a recording: failures are an outcome with success false and a Chinese message.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velkor::facade {

struct HfFaxDecodeOutcome {
  bool success = false;
  std::string error;
  int width = 0;
  int height = 0;
  std::vector<std::int32_t> pixels;  // 0xRRGGBB grey, row-major
  bool aligned = false;
  int shiftPixels = 0;
  bool operator==(const HfFaxDecodeOutcome&) const = default;
};

std::string toString(const HfFaxDecodeOutcome& v);

class HfFaxBridge {
 public:
  static constexpr int SAMPLE_RATE = 48000;
  // The longest standard chart, 1 200 lines at 60 lines a minute, takes 20 minutes; with
  // its start, phasing and stop signals (under a minute) and a recording begun a few
  // minutes early, 26 minutes hold it.
  static constexpr int MAX_RECORDING_MINUTES = 26;

  static int sampleRate() { return SAMPLE_RATE; }
  static double linesPerMinute();
  // Without startImmediately the picture starts after the start signal; a recording in
  // which none is found is decoded from its beginning.
  static HfFaxDecodeOutcome decodePcm(std::span<const std::uint8_t> bytes, bool startImmediately);
};

}  // namespace velkor::facade
