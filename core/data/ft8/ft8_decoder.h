#pragma once
// Finds and decodes the strongest FT8 frame of one recorded slot (12 kHz mono samples):
// noise-normalised waterfall, Costas search over time offsets -1.6 ... +3.04 s and
// 200 ... 3000 Hz in half-symbol and half-tone steps, soft bits, LDPC, CRC-14, unpacking.
// Only the first 15.84 s of a longer recording are looked at, so time and memory stay
// bounded. Stateless and reentrant; never throws on the content of a recording.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/data/ft8/baseband.h"
#include "core/data/ft8/waterfall.h"

namespace velkor::data::ft8 {

class Ft8Decoder {
 public:
  static constexpr int SYMBOL_SAMPLES = 1920;     // samples per symbol at 12 000 Hz
  static constexpr int NUM_TONES = 8;             // tones of the alphabet
  static constexpr float TONE_SPACING = 6.25f;    // tone distance, Hz
  static constexpr int LDPC_N = 174;              // code bits
  static constexpr int MIN_SAMPLES = 151680;      // one whole frame (79 symbols)
  static constexpr int MIN_TIME_OFFSET = -10;     // earliest frame start, symbols
  static constexpr int MAX_TIME_OFFSET = 19;      // latest frame start, symbols
  static constexpr int MAX_FREQ_OFFSET = 441;     // highest tone-0 position, whole bins above 200 Hz
  static constexpr float SYNC_THRESHOLD = 1.5f;   // mean Costas contrast over the noise floor, dB
  static constexpr int MAX_CANDIDATES = 120;      // positions handed to the LDPC decoder
  static constexpr float SOFT_BIT_SCALE = 24.0f;  // variance of the soft bits after scaling
  static constexpr int LDPC_ITERATIONS = 25;      // belief-propagation passes
  // Samples looked at: the latest frame start plus one frame and one symbol.
  static constexpr int MAX_SAMPLES = (MAX_TIME_OFFSET + 79 + 1) * SYMBOL_SAMPLES;

  struct Candidate {
    int timeOffset = 0;  // frame start in whole symbols from the recording's start
    int timeSub = 0;     // 1 for an extra half symbol
    int freqOffset = 0;  // tone 0 in whole tone bins (6.25 Hz) above 200 Hz
    int freqSub = 0;     // 1 for an extra half bin
    float score = 0;     // mean Costas contrast, dB
    bool operator==(const Candidate&) const = default;
  };

  struct DecodeResult {
    bool success = false;
    float syncScore = 0;
    int freqOffset = 0;
    std::string messageText;  // the message, or the reason of a failure
    std::string raw77Hex;     // ten payload bytes as 20 lowercase hexadecimal digits
    bool crcValid = false;
    float snr = 0;     // dB in 2500 Hz
    float dt = 0;      // frame start from the recording's start, s
    float freqHz = 0;  // tone 0, Hz
    bool operator==(const DecodeResult&) const = default;
    static DecodeResult failed(std::string reason);
  };

  static DecodeResult decode(std::span<const std::int16_t> pcm);
  // Sync positions at or above the threshold that beat their neighbours, best first.
  static std::vector<Candidate> findCandidates(const Waterfall& waterfall);
  // Fine-tunes a candidate on the slot's baseband and decodes it.
  static std::optional<DecodeResult> decodeCandidate(const Baseband& baseband, const Candidate& c);
};

std::string toString(const Ft8Decoder::Candidate& c);
std::string toString(const Ft8Decoder::DecodeResult& r);

}  // namespace velkor::data::ft8
