#include "core/data/sstv/sstv_sync.h"

#include <algorithm>
#include <cmath>

#include "core/shared/text/text.h"

namespace velkor::data::sstv::SstvSync {

namespace {

constexpr double PULSE_TOLERANCE_HZ = 60.0;
constexpr double SMOOTHING_SECONDS = 0.002;
constexpr double MIN_PULSE_FRACTION = 0.45;
constexpr double CHAIN_TOLERANCE = 0.18;
constexpr double MIN_SLANT = 0.95;
constexpr double MAX_SLANT = 1.05;
constexpr int MIN_PULSES = 4;
// A chain steps over at most three lost pulses in a row; the fit then takes every pulse
// within half a sync length of the fitted line grid.
constexpr int MAX_CHAIN_STEP_LINES = 4;
constexpr double GRID_TOLERANCE_SYNCS = 0.5;
// Pulses are timed where the track crosses halfway from the sync tone to black, not where
// it enters the ±60 Hz band: falling from white, the track undershoots the sync tone and
// enters the band up to a pixel later than falling from black, which would shift rows with
// the picture's content. Every colour mode sends a black porch right after the sync, so its
// trailing edge alone gives the time; modes without a porch use both edges.
constexpr double EDGE_FRACTION = 0.5;
constexpr double MIN_PORCH_FOR_EDGE_SECONDS = 0.0005;
// Half-width of the median an edge is read through (never more than half the porch, so the
// pixels after it stay out).
constexpr double EDGE_MEDIAN_HALF_SECONDS = 0.00025;

using shared::text::saturatingToInt32;

// Median of the track over [i − half, i + half], limited to the track: it keeps a step
// where it is, whatever the levels on either side, and ignores single noisy samples.
double localMedian(std::span<const float> track, std::int64_t i, int half, std::vector<float>& scratch) {
  const auto len = static_cast<std::int64_t>(track.size());
  const std::int64_t lo = std::max<std::int64_t>(0, i - half), hi = std::min<std::int64_t>(len, i + half + 1);
  if (hi <= lo) return 0.0;
  scratch.assign(track.begin() + lo, track.begin() + hi);
  const auto mid = scratch.begin() + static_cast<std::ptrdiff_t>(scratch.size() / 2);
  std::nth_element(scratch.begin(), mid, scratch.end());
  return *mid;
}

// Where a pulse lies: its centre, or its trailing edge, which gives the centre only once
// the sync's length at the sender's clock is known.
struct PulseTime {
  double pos;
  bool trailingEdge;
  double center(double syncSamples) const { return trailingEdge ? pos - syncSamples / 2.0 : pos; }
};

// Edges are read from the raw track through a short median: the 2 ms smoothing that finds
// pulses in noise also mixes the pixels after the porch into the edge and moves it with
// the picture's content, while single noisy samples would cross the level early.
// Where the track rises most sharply from the sync to the porch: the step between the
// means of `w` samples on either side, largest. Noise crosses the halfway level inside the
// sync now and then; it hardly moves this step.
std::int64_t strongestRise(std::span<const float> track, std::int64_t from, std::int64_t to, int w, double level) {
  const auto len = static_cast<std::int64_t>(track.size());
  from = std::max<std::int64_t>(from, w);
  to = std::min(to, len - w);
  if (to <= from) return -1;
  double left = 0.0, right = 0.0;
  for (std::int64_t k = 0; k < w; ++k) {
    left += track[from - w + k];
    right += track[from + k];
  }
  // Only while the left side is still the sync: the rise from the porch into a bright
  // picture is larger and must not win.
  const double leftMax = level * w;
  std::int64_t best = -1;
  double bestStep = 0.0;
  if (left <= leftMax) {
    best = from;
    bestStep = right - left;
  }
  for (std::int64_t t = from + 1; t < to; ++t) {
    left += static_cast<double>(track[t - 1]) - track[t - 1 - w];
    right += static_cast<double>(track[t - 1 + w]) - track[t - 1];
    if (left <= leftMax && (best < 0 || right - left > bestStep)) {
      bestStep = right - left;
      best = t;
    }
  }
  return best;
}

PulseTime pulseTime(const Pulse& p, std::span<const float> track, double syncHz, double syncSamples, bool trailingOnly,
                    int half, int stepWidth) {
  const double level = syncHz + EDGE_FRACTION * (SstvMode::BLACK_HZ - SstvMode::SYNC_HZ);
  const auto len = static_cast<std::int64_t>(track.size());
  const auto reach = static_cast<std::int64_t>(syncSamples / 2.0);
  const std::int64_t mid = (static_cast<std::int64_t>(p.start) + p.end) / 2;
  std::vector<float> scratch;
  const auto at = [&](std::int64_t i) { return localMedian(track, i, half, scratch); };
  const auto crossingAt = [&](std::int64_t i) {  // between i − 1 and i
    const double a = at(i - 1), b = at(i);
    const double frac = b != a ? (level - a) / (b - a) : 0.0;
    return static_cast<double>(i - 1) + std::clamp(frac, 0.0, 1.0);
  };
  double trailing = -1.0;
  std::int64_t searchFrom = mid;
  if (trailingOnly) {
    // The crossing is sought only close to the strongest rise.
    const std::int64_t rise = strongestRise(track, mid, p.end + reach, stepWidth, level);
    if (rise >= 0) searchFrom = std::max(mid, rise - stepWidth);
  }
  for (std::int64_t i = std::max<std::int64_t>(searchFrom, 1); i < std::min(len, p.end + reach); ++i) {
    if (at(i) >= level) {
      trailing = crossingAt(i);
      break;
    }
  }
  if (trailing < 0.0) return {p.center(), false};
  if (trailingOnly) return {trailing, true};
  for (std::int64_t i = std::min(mid, len - 1); i >= std::max<std::int64_t>(1, p.start - reach); --i) {
    if (at(i - 1) >= level) return {(crossingAt(i) + trailing) / 2.0, false};
  }
  return {p.center(), false};
}

}  // namespace

double SyncFit::lineStartRefined(int line, double syncSamples) const {
  const double predicted = firstLineStart + lineSamples * line + syncOffsetSamples + syncSamples / 2.0;
  const auto it = std::lower_bound(pulseCenters.begin(), pulseCenters.end(), predicted);
  const double* best = nullptr;
  if (it != pulseCenters.begin()) best = &*(it - 1);
  if (it != pulseCenters.end() && (best == nullptr || std::abs(*it - predicted) < std::abs(*best - predicted))) {
    best = &*it;
  }
  if (best != nullptr && std::abs(*best - predicted) <= LINE_REFINE_TOLERANCE * lineSamples) {
    return *best - syncSamples / 2.0 - syncOffsetSamples;
  }
  return lineStart(line);
}

std::string toString(const SyncFit& f) {
  using shared::text::formatDouble;
  std::string centers = "[";
  for (std::size_t i = 0; i < f.pulseCenters.size(); ++i) {
    if (i) centers += ", ";
    centers += formatDouble(f.pulseCenters[i]);
  }
  return "SyncFit(pulseCount=" + std::to_string(f.pulseCount) + ", firstLineStart=" + formatDouble(f.firstLineStart) +
         ", lineSamples=" + formatDouble(f.lineSamples) + ", nominalLineSamples=" + formatDouble(f.nominalLineSamples) +
         ", syncFrequencyHz=" + formatDouble(f.syncFrequencyHz) + ", pulseCenters=" + centers +
         "], syncOffsetSamples=" + formatDouble(f.syncOffsetSamples) + ")";
}

std::vector<float> movingAverage(std::span<const float> v, int window) {
  const int n = window | 1;
  const auto len = static_cast<std::int64_t>(v.size());
  if (n < 2 || n >= len) return std::vector<float>(v.begin(), v.end());
  const int half = n / 2;
  std::vector<float> out(v.size());
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += v[i];
  out[half] = static_cast<float>(sum / n);
  for (std::int64_t k = 1; k + n <= len; ++k) {
    sum += v[k + n - 1] - static_cast<double>(v[k - 1]);
    out[k + half] = static_cast<float>(sum / n);
  }
  for (int j = 0; j < half; ++j) {  // edges: the part of the window that exists
    double s = 0.0;
    for (int i = 0; i <= j + half; ++i) s += v[i];
    out[j] = static_cast<float>(s / (j + half + 1));
  }
  for (std::int64_t j = len - half; j < len; ++j) {
    double s = 0.0;
    for (std::int64_t i = j - half; i < len; ++i) s += v[i];
    out[j] = static_cast<float>(s / (len - (j - half)));
  }
  return out;
}

int collectPulses(int startIndex, int minLength, std::vector<Pulse>& out, std::span<const float> v, double syncHz) {
  const int len = static_cast<int>(v.size());
  int i = std::clamp(startIndex, 0, len);
  int count = 0;
  while (i < len) {
    if (std::abs(v[i] - syncHz) <= PULSE_TOLERANCE_HZ) {
      int e = i;
      while (e < len && std::abs(v[e] - syncHz) <= PULSE_TOLERANCE_HZ) ++e;
      if (e - i >= minLength) {
        out.push_back({i, e});
        ++count;
      }
      i = e;
    } else {
      ++i;
    }
  }
  return count;
}

namespace {

// Chains the pulses one line apart and fits the line timing, reading the sync tone from
// `track` (the track the pulses were collected from) and the edges from the raw `freqs`.
std::optional<SyncFit> fitChain(const std::vector<Pulse>& pulses, std::span<const float> track,
                                std::span<const float> freqs, const SstvMode& mode, int sampleRate, double F,
                                bool dropFirstPulse) {
  if (pulses.size() < MIN_PULSES) return std::nullopt;
  const std::size_t n = pulses.size();
  const double nominalSync = mode.syncSeconds * sampleRate;
  std::vector<PulseTime> times(n);
  std::vector<double> c(n);
  const bool trailingOnly = mode.porchSeconds >= MIN_PORCH_FOR_EDGE_SECONDS;
  double edgeSeconds = EDGE_MEDIAN_HALF_SECONDS;
  if (mode.porchSeconds > 0.0) edgeSeconds = std::min(edgeSeconds, mode.porchSeconds / 2.0);
  const int edgeHalf = std::max(1, saturatingToInt32(edgeSeconds * sampleRate));
  const int stepWidth =
      std::max(2, saturatingToInt32(std::min(mode.porchSeconds, mode.syncSeconds / 2.0) * sampleRate));
  for (std::size_t i = 0; i < n; ++i) {
    times[i] = pulseTime(pulses[i], freqs, F, nominalSync, trailingOnly, edgeHalf, stepWidth);
    c[i] = times[i].center(nominalSync);
  }
  const double N = mode.lineSeconds * sampleRate;
  const double T = CHAIN_TOLERANCE * N;

  // Chains may step over lost pulses: the next link is sought one line on, then two, …
  std::vector<int> next(n, -1), step(n, 0), length(n, 1);
  for (std::size_t ii = n; ii-- > 0;) {
    for (int j = 1; j <= MAX_CHAIN_STEP_LINES && next[ii] < 0; ++j) {
      const double E = c[ii] + N * j;
      auto it = std::lower_bound(c.begin() + static_cast<std::ptrdiff_t>(ii) + 1, c.end(), E - T);
      int best = -1;
      for (; it != c.end() && *it <= E + T; ++it) {
        const int k = static_cast<int>(it - c.begin());
        if (best < 0 || std::abs(c[k] - E) < std::abs(c[best] - E)) best = k;
      }
      if (best >= 0) {
        next[ii] = best;
        step[ii] = j;
        length[ii] = length[best] + 1;
      }
    }
  }
  int head = 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (length[i] > length[head]) head = static_cast<int>(i);
  }
  // (pulse, line number) pairs, line 0 the first pulse's line.
  std::vector<std::pair<int, int>> used;
  for (int k = head, line = 0; k >= 0; line += step[k], k = next[k]) used.emplace_back(k, line);
  if (used.size() < MIN_PULSES) return std::nullopt;

  double slope = 0.0, intercept = 0.0;
  const auto fitLine = [&](const std::vector<std::pair<int, int>>& set) {
    const bool drop = dropFirstPulse && set.size() > MIN_PULSES;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (std::size_t j = drop ? 1 : 0; j < set.size(); ++j) {
      const double x = set[j].second, y = c[set[j].first];
      sx += x;
      sy += y;
      sxx += x * x;
      sxy += x * y;
      ++count;
    }
    const double D = count * sxx - sx * sx;
    if (D <= 0.0) return false;
    slope = (count * sxy - sx * sy) / D;
    intercept = (sy - slope * sx) / count;
    return slope > 0.0 && slope >= MIN_SLANT * N && slope <= MAX_SLANT * N;
  };
  if (!fitLine(used)) return std::nullopt;
  // Every pulse that lies on the fitted line grid joins, wherever the chain broke: the fit
  // then spans the whole picture, and a lost pulse moves no line.
  const double onGrid = std::max(GRID_TOLERANCE_SYNCS * nominalSync, 2.0);
  for (int round = 0; round < 2; ++round) {
    std::vector<std::pair<int, int>> grid;
    for (std::size_t i = 0; i < n; ++i) {
      const double k = std::round((c[i] - intercept) / slope);
      if (std::abs(c[i] - (intercept + k * slope)) > onGrid) continue;
      const int line = static_cast<int>(k);
      if (!grid.empty() && grid.back().second == line) {
        // Two runs on one line: the nearer one stands for it.
        const double prev = std::abs(c[grid.back().first] - (intercept + k * slope));
        if (std::abs(c[i] - (intercept + k * slope)) < prev) grid.back().first = static_cast<int>(i);
        continue;
      }
      grid.emplace_back(static_cast<int>(i), line);
    }
    // A dropped first pulse (one merged with the header's stop bit, say) still counts.
    const int headPulse = used.front().first;
    if (dropFirstPulse && !grid.empty() && headPulse < grid.front().first) {
      const int line = static_cast<int>(std::round((c[headPulse] - intercept) / slope));
      if (line < grid.front().second) grid.insert(grid.begin(), {headPulse, line});
    }
    if (grid.size() < MIN_PULSES) break;
    const int first = grid.front().second;
    for (auto& g : grid) g.second -= first;
    const double keepSlope = slope, keepIntercept = intercept;
    if (!fitLine(grid)) {
      slope = keepSlope;
      intercept = keepIntercept;
      break;
    }
    used = std::move(grid);
  }
  // Line 0 is the line of the first pulse used.
  const double base = used.front().second;
  intercept += slope * base;
  for (auto& u : used) u.second -= static_cast<int>(base);

  // The sync's place in the line and its length scale with the fitted line, like every
  // other time in it; a centre found from a trailing edge moves with the length.
  const double syncOffsetSamples = mode.syncOffsetSeconds() * sampleRate * slope / N;
  const double syncSamples = nominalSync * slope / N;
  {
    const bool drop = dropFirstPulse && used.size() > MIN_PULSES;
    double shiftSum = 0.0;
    int count = 0;
    for (std::size_t j = drop ? 1 : 0; j < used.size(); ++j, ++count) {
      const int k = used[j].first;
      shiftSum += times[k].center(syncSamples) - c[k];
    }
    if (count > 0) intercept += shiftSum / count;
  }
  for (const auto& u : used) c[u.first] = times[u.first].center(syncSamples);
  const int len = static_cast<int>(track.size());
  double sum = 0.0;
  std::int64_t samples = 0;
  for (const auto& u : used) {
    const Pulse& p = pulses[u.first];
    const int q = (p.end - p.start) / 4;
    const int lo = std::clamp(p.start + q, 0, len);
    const int hi = std::clamp(p.end - q, lo, len);
    for (int i = lo; i < hi; ++i) sum += track[i];
    samples += hi - lo;
  }
  const double syncHz = samples > 0 ? sum / samples : F;

  SyncFit fit;
  fit.pulseCount = static_cast<int>(used.size());
  fit.firstLineStart = intercept - syncSamples / 2.0 - syncOffsetSamples;
  fit.lineSamples = slope;
  fit.nominalLineSamples = N;
  fit.syncFrequencyHz = syncHz;
  for (const auto& u : used) fit.pulseCenters.push_back(c[u.first]);
  fit.syncOffsetSamples = syncOffsetSamples;
  return fit;
}

}  // namespace

std::optional<SyncFit> findSyncPulses(std::span<const float> freqs, const SstvMode& mode, int sampleRate,
                                      double hedrShiftHz, int startIndex, bool dropFirstPulse) {
  const int minLength = std::max(2, saturatingToInt32(std::floor(mode.syncSeconds * sampleRate * MIN_PULSE_FRACTION)));
  const double F = SstvMode::SYNC_HZ + hedrShiftHz;
  const int w = saturatingToInt32(std::floor(sampleRate * SMOOTHING_SECONDS));
  std::vector<Pulse> pulses;
  collectPulses(startIndex, minLength, pulses, freqs, F);
  std::vector<float> smoothed;
  if (pulses.size() <= 3 && w >= 2) {
    const std::size_t rawCount = pulses.size();
    std::vector<Pulse> again;
    auto avg = movingAverage(freqs, w);
    const int found = collectPulses(startIndex, minLength, again, avg, F);
    if (found > 0 && static_cast<std::size_t>(found) >= rawCount) {
      pulses = std::move(again);
      smoothed = std::move(avg);
    }
  }
  auto fit = fitChain(pulses, smoothed.empty() ? freqs : std::span<const float>(smoothed), freqs, mode, sampleRate, F,
                      dropFirstPulse);
  const auto linesSpanned = [](const SyncFit& f) {
    return static_cast<int>(std::round((f.pulseCenters.back() - f.pulseCenters.front()) / f.lineSamples)) + 1;
  };
  if (smoothed.empty() && w >= 2 &&
      (!fit || static_cast<std::size_t>(fit->pulseCount) < pulses.size() || fit->pulseCount < linesSpanned(*fit))) {
    // Noise breaks the sync runs into short pieces: some pulses are lost, and the chain of
    // the ones left may cover only a few lines (at worst near the end of the picture, which
    // then starts there). The smoothed track still shows them; the longer chain wins.
    smoothed = movingAverage(freqs, w);
    pulses.clear();
    collectPulses(startIndex, minLength, pulses, smoothed, F);
    auto again = fitChain(pulses, smoothed, freqs, mode, sampleRate, F, dropFirstPulse);
    if (again && (!fit || again->pulseCount > fit->pulseCount)) fit = std::move(again);
  }
  return fit;
}

}  // namespace velkor::data::sstv::SstvSync
