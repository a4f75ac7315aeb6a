/*
 * Ranks the known SSTV modes against an unlabelled recording. scan demodulates one window of the
 * audio once and estimates a common tone shift from where the sync tone piles up. Every mode then
 * gets a sync fit, and only the modes with the longest pulse trains are decoded. Each candidate's
 * score mixes black-gap structure, pulse share, coverage and row smoothness. confidenceOf turns
 * the margin between the two best scores into the result's confidence.
 */
#include "core/data/sstv/sstv_blind_scan.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/data/sstv/sstv_color.h"
#include "core/data/sstv/sstv_decoder.h"
#include "core/data/sstv/sstv_demodulator.h"
#include "core/shared/text/text.h"

namespace velkor::data::sstv::SstvBlindScan {

namespace {

using shared::text::formatDouble;
using shared::text::saturatingToInt32;

// Shorter audio is rejected outright; at 48 000 Hz the floor is 72 000 samples.
constexpr double MIN_AUDIO_SECONDS = 1.5;
// A mode is decoded only if its pulse train reaches this share of the longest: with 20 pulses at
// best, 18 are needed.
constexpr double PULSE_SHARE_TO_DECODE = 0.9;
// The histogram spans 1000 to 1400 Hz in 40 bins of 10 Hz.
constexpr double HIST_LOW_HZ = 1000.0;
constexpr double HIST_BIN_HZ = 10.0;
constexpr int HIST_BINS = 40;
constexpr int PEAK_OVER_MEAN = 3;
constexpr double GAP_TOLERANCE_HZ = 120.0;
// The weights sum to 1, and each term lies in 0..1, so a score does too.
constexpr double W_GAP = 0.25, W_PULSES = 0.35, W_COVERAGE = 0.15, W_SMOOTH = 0.25;
constexpr int GAP_LINES = 40;

// A result with no best candidate, zero confidence and the given reason.
Result nothing(std::string reason) {
  Result r;
  r.reason = std::move(reason);
  return r;
}

// Tie-break key of the ranking: the mode's id as an integer.
int tableIndex(const SstvMode* m) { return static_cast<int>(m->id); }

}  // namespace

std::string toString(const Candidate& c) {
  return std::string("Candidate(mode=") + (c.mode ? c.mode->enumName : "null") +
         ", pulseCount=" + std::to_string(c.pulseCount) + ", slantRatio=" + formatDouble(c.slantRatio) +
         ", measuredShiftHz=" + formatDouble(c.measuredShiftHz) + ", startSample=" + formatDouble(c.startSample) +
         ", coverage=" + formatDouble(c.coverage) + ", smoothness=" + formatDouble(c.smoothness) +
         ", score=" + formatDouble(c.score) + ")";
}

std::string toString(const Result& r) {
  std::string list = "[";
  for (std::size_t i = 0; i < r.candidates.size(); ++i) {
    if (i) list += ", ";
    list += toString(r.candidates[i]);
  }
  return "Result(best=" + (r.best ? toString(*r.best) : std::string("null")) + ", candidates=" + list +
         "], confidence=" + formatDouble(r.confidence) + ", reason=" + r.reason.value_or("null") + ")";
}

double estimateSyncShift(std::span<const float> freqs, int sampleRate, int from) {
  std::array<long, HIST_BINS> bins{};
  long total = 0;
  for (std::size_t i = static_cast<std::size_t>(std::clamp<std::int64_t>(from, 0, freqs.size())); i < freqs.size();
       ++i) {
    const double f = freqs[i];
    // The negated test also drops NaN; 1400 Hz itself is kept, and the clamp puts it in the last
    // bin.
    if (!(f >= HIST_LOW_HZ && f <= HIST_LOW_HZ + HIST_BINS * HIST_BIN_HZ)) continue;
    ++bins[std::clamp(static_cast<int>(std::floor((f - HIST_LOW_HZ) / HIST_BIN_HZ)), 0, HIST_BINS - 1)];
    ++total;
  }
  if (total == 0) return 0.0;
  int peak = 0;
  // Strict comparison: of equal bins the lower one stays the peak.
  for (int b = 1; b < HIST_BINS; ++b) {
    if (bins[b] > bins[peak]) peak = b;
  }
  // The peak must hold at least 5 ms of samples (240 at 48 000 Hz) and three times the mean bin
  // (300 when 4000 samples were counted); otherwise no shift is assumed.
  if (bins[peak] < sampleRate * 5 / 1000 || PEAK_OVER_MEAN * total / HIST_BINS > bins[peak]) return 0.0;
  // Centre of the peak bin: bin 19 gives 1195 Hz, returned as its distance from SYNC_HZ.
  return (peak + 0.5) * HIST_BIN_HZ + HIST_LOW_HZ - SstvMode::SYNC_HZ;
}

double gapStructureScore(std::span<const float> freqs, const SstvMode& mode, const SstvSync::SyncFit& fit,
                         int sampleRate, double shiftHz, int maxLines) {
  const int lines = std::min(mode.radioLines(), maxLines);
  if (lines < 1) return 0.5;
  const double rate = fit.effectiveRate(sampleRate);
  const double black = SstvMode::BLACK_HZ + shiftHz;
  const double syncSamples = mode.syncSeconds * rate;
  const auto events = mode.lineEvents();
  const auto len = static_cast<std::int64_t>(freqs.size());
  int examined = 0, hits = 0;
  for (int l = 0; l < lines; ++l) {
    const double start = fit.lineStartRefined(l, syncSamples);
    double t = 0.0;
    for (const auto& e : events) {
      if (const auto* g = std::get_if<SstvGapEvent>(&e)) {
        // half is a quarter of the gap, so the window covers the gap's middle half, away from its
        // edges.
        const double half = std::max(1.0, 0.25 * g->seconds * rate);
        const double centre = start + rate * (t + g->seconds / 2.0);
        const std::int64_t lo = saturatingToInt32(centre - half);
        const std::int64_t hi = static_cast<std::int64_t>(saturatingToInt32(centre + half)) + 1;
        ++examined;
        // A window outside the track still counts as examined, so it lowers the share.
        if (lo >= 0 && hi > lo && hi <= len) {
          double sum = 0.0;
          for (std::int64_t i = lo; i < hi; ++i) sum += freqs[i];
          if (std::abs(sum / (hi - lo) - black) <= GAP_TOLERANCE_HZ) ++hits;
        }
      }
      t += eventSeconds(e);
    }
  }
  // Without lines or gap events the neutral 0.5 is returned.
  return examined == 0 ? 0.5 : static_cast<double>(hits) / examined;
}

double horizontalRoughness(std::span<const std::int32_t> pixels, int width, int height, int decodedLines) {
  // Too little picture to judge reads as the roughest possible.
  if (width < 2 || decodedLines < 2 || height < 1) return MAX_SMOOTHNESS;
  const int rows = std::min(decodedLines, height);
  const auto lum = [](std::int32_t p) {
    // Integer luminance with weights 77, 150 and 29 out of 256.
    return (77 * ((p >> 16) & 0xFF) + 150 * ((p >> 8) & 0xFF) + 29 * (p & 0xFF)) >> 8;
  };
  double sum = 0.0;
  for (int y = 0; y < rows; ++y) {
    for (int x = 1; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      sum += std::abs(lum(pixels[i]) - lum(pixels[i - 1]));
    }
  }
  // A row alternating black and white scores 255; a flat row scores 0.
  return sum / (static_cast<double>(width - 1) * rows);
}

double confidenceOf(const std::vector<Candidate>& ranked) {
  if (ranked.empty()) return 0.0;
  if (ranked.size() == 1) return 1.0;
  // Relative margin of the top two: scores 0.8 and 0.6 give 0.25. The 1e-6 floor guards a zero top
  // score.
  return std::clamp((ranked[0].score - ranked[1].score) / std::max(ranked[0].score, 0.000001), 0.0, 1.0);
}

Result scan(std::span<const float> audio, int sampleRate, double windowSeconds, double skipSeconds) {
  if (static_cast<double>(audio.size()) < std::floor(MIN_AUDIO_SECONDS * sampleRate)) {
    return nothing("音频过短（需至少 1.5 秒）");
  }
  const auto n =
      static_cast<std::size_t>(std::max<std::int64_t>(0, shared::text::saturatingToInt64(windowSeconds * sampleRate)));
  // Only the first windowSeconds are analysed.
  if (n < audio.size()) audio = audio.first(n);

  std::vector<double> perPixel;
  for (const auto& m : SstvMode::entries()) perPixel.push_back(m.pixelSeconds * sampleRate);
  std::sort(perPixel.begin(), perPixel.end());
  // One demodulation serves every mode, so its phase span is chosen for the median pixel length
  // over all modes.
  const int span = SstvDemodulator::recommendPhaseSpan(perPixel[perPixel.size() / 2]);
  SstvDemodulator demod(sampleRate, 1900.0, SstvDemodulator::DEFAULT_CUTOFF_HZ, span);
  const auto track = demod.process(audio);
  // Both the sync search and the shift histogram begin after the skip and after the demodulator's
  // transient.
  const int start = std::max(saturatingToInt32(skipSeconds * sampleRate), demod.transientSamples());
  const double shift = estimateSyncShift(track, sampleRate, start);

  std::vector<std::pair<const SstvMode*, SstvSync::SyncFit>> found;
  for (const auto& m : SstvMode::entries()) {
    auto fit = SstvSync::findSyncPulses(track, m, sampleRate, shift, start, true);
    // A fit with fewer than four pulses does not count.
    if (fit && fit->pulseCount >= 4) found.emplace_back(&m, std::move(*fit));
  }
  if (found.empty()) return nothing("未能在任何已知模式下串出同步脉冲串");
  int maxPulses = 0;
  for (const auto& f : found) maxPulses = std::max(maxPulses, f.second.pulseCount);

  SstvDecoder decoder(sampleRate, 0.0, true);
  std::vector<Candidate> candidates;
  for (const auto& [mode, fit] : found) {
    // The mode holding maxPulses always passes, so candidates is never empty and front() below has
    // an element.
    if (fit.pulseCount < PULSE_SHARE_TO_DECODE * maxPulses) continue;
    const double shiftHz = fit.measuredShiftHz();
    const auto outcome = decoder.decodeFromFrequencies(
        track, *mode, shiftHz, std::max(0, saturatingToInt32(fit.firstLineStart)), demod.transientSamples());
    const auto* ok = std::get_if<SstvDecoder::Success>(&outcome);
    Candidate c;
    c.mode = mode;
    c.pulseCount = fit.pulseCount;
    c.slantRatio = fit.slantRatio();
    c.measuredShiftHz = shiftHz;
    c.startSample = fit.firstLineStart;
    if (fit.lineSamples > 0) {
      // Expected rows: e.g. 384 000 samples over 20 000 per line give 19 lines, clamped to the
      // mode's lines, times its rows per radio line.
      const int expected = std::clamp(saturatingToInt32(track.size() / fit.lineSamples), 1, mode->radioLines()) *
                           mode->imageRowsPerRadioLine();
      c.coverage = std::clamp(static_cast<double>(ok ? ok->result.decodedLines : 0) / expected, 0.0, 1.0);
    }
    // A failed decode keeps coverage 0 and the worst smoothness, leaving only the gap and pulse
    // terms.
    c.smoothness =
        ok ? horizontalRoughness(ok->result.pixels, ok->result.width, ok->result.height, ok->result.decodedLines)
           : MAX_SMOOTHNESS;
    const double gap = gapStructureScore(track, *mode, fit, sampleRate, shiftHz, GAP_LINES);
    c.score = W_GAP * gap + W_PULSES * fit.pulseCount / maxPulses + W_COVERAGE * c.coverage +
              W_SMOOTH * std::clamp(1.0 - c.smoothness / MAX_SMOOTHNESS, 0.0, 1.0);
    candidates.push_back(c);
  }
  // Higher score first; equal scores fall back to table order.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.score != b.score) return a.score > b.score;
    return tableIndex(a.mode) < tableIndex(b.mode);
  });
  Result r;
  r.best = candidates.front();
  r.confidence = confidenceOf(candidates);
  r.candidates = std::move(candidates);
  return r;
}

}  // namespace velkor::data::sstv::SstvBlindScan
