#pragma once
// Guesses the mode of a recording without a usable VIS header: demodulates the first
// seconds, tries every mode's sync-pulse pattern, decodes the modes whose pulse train is
// nearly as long as the best, and ranks them by pulse share, black-gap structure, picture
// coverage and smoothness along the rows.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/data/sstv/sstv_mode.h"
#include "core/data/sstv/sstv_sync.h"

namespace velkor::data::sstv {

namespace SstvBlindScan {

inline constexpr double DEFAULT_WINDOW_SECONDS = 8.0;
inline constexpr double DEFAULT_SKIP_SECONDS = 1.0;
inline constexpr double MAX_SMOOTHNESS = 48.0;

struct Candidate {
  const SstvMode* mode = nullptr;
  int pulseCount = 0;
  double slantRatio = 0.0;
  double measuredShiftHz = 0.0;
  double startSample = 0.0;
  double coverage = 0.0;    // decoded rows over expected rows, 0..1
  double smoothness = 0.0;  // mean luminance step between horizontal neighbours
  double score = 0.0;
  bool operator==(const Candidate&) const = default;
};

struct Result {
  std::optional<Candidate> best;
  std::vector<Candidate> candidates;  // best first
  double confidence = 0.0;
  std::optional<std::string> reason;  // only when nothing was found
  bool usable() const { return best.has_value(); }
  bool operator==(const Result&) const = default;
};

std::string toString(const Candidate& c);
std::string toString(const Result& r);

Result scan(std::span<const float> audio, int sampleRate, double windowSeconds = DEFAULT_WINDOW_SECONDS,
            double skipSeconds = DEFAULT_SKIP_SECONDS);
double estimateSyncShift(std::span<const float> freqs, int sampleRate, int from);
double gapStructureScore(std::span<const float> freqs, const SstvMode& mode, const SstvSync::SyncFit& fit,
                         int sampleRate, double shiftHz, int maxLines);
double horizontalRoughness(std::span<const std::int32_t> pixels, int width, int height, int decodedLines);
// Score order: higher first, then table order.
double confidenceOf(const std::vector<Candidate>& ranked);

}  // namespace SstvBlindScan

}  // namespace velkor::data::sstv
