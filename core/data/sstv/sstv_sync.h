#pragma once
// Finds the horizontal sync pulses in a frequency track and fits the line timing: runs
// within 60 Hz of the sync tone that last long enough (smoothing the track first when too
// few are found), the longest chain of pulses one nominal line apart (within 18 %), and a
// least-squares line through the chain accepted within ±5 % of the nominal line length.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/data/sstv/sstv_mode.h"

namespace velkor::data::sstv {

namespace SstvSync {

inline constexpr double LINE_REFINE_TOLERANCE = 0.2;  // lines within which a real pulse wins

struct Pulse {
  int start;  // first sample of the run
  int end;    // one past its last sample
  double center() const { return (static_cast<double>(start) + end) / 2.0; }
  bool operator==(const Pulse&) const = default;
};

struct SyncFit {
  int pulseCount = 0;           // chain length, a dropped first pulse included
  double firstLineStart = 0.0;  // samples; line 0 is the line of the chain's first pulse
  double lineSamples = 0.0;     // fitted line length
  double nominalLineSamples = 0.0;
  double syncFrequencyHz = 0.0;
  std::vector<double> pulseCenters;
  double syncOffsetSamples = 0.0;  // line start to sync start

  double measuredShiftHz() const { return syncFrequencyHz - SstvMode::SYNC_HZ; }
  double slantRatio() const { return lineSamples / nominalLineSamples; }
  double effectiveRate(int sampleRate) const { return lineSamples / nominalLineSamples * sampleRate; }
  double lineStart(int line) const { return firstLineStart + lineSamples * line; }
  // The line's start moved onto its real sync pulse when one lies within 0.2 lines.
  double lineStartRefined(int line, double syncSamples) const;
  bool operator==(const SyncFit&) const = default;
};

std::string toString(const SyncFit& f);

// Never fails: nullopt means no usable timing.
std::optional<SyncFit> findSyncPulses(std::span<const float> freqs, const SstvMode& mode, int sampleRate,
                                      double hedrShiftHz, int startIndex, bool dropFirstPulse);

// Centred moving average over an odd window (w with its lowest bit set); the input itself
// when the window is below 2 or not shorter than the input.
std::vector<float> movingAverage(std::span<const float> v, int window);
int collectPulses(int startIndex, int minLength, std::vector<Pulse>& out, std::span<const float> v, double syncHz);

}  // namespace SstvSync

}  // namespace velkor::data::sstv
