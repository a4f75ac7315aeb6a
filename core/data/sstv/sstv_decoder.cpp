#include "core/data/sstv/sstv_decoder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/data/sstv/sstv_color.h"
#include "core/data/sstv/sstv_demodulator.h"
#include "core/data/sstv/sstv_encoder.h"
#include "core/data/sstv/sstv_vis_detector.h"
#include "core/shared/text/text.h"

namespace velkor::data::sstv {

namespace {

using shared::text::saturatingToInt32;

constexpr std::size_t VIS_BLOCK_SAMPLES = 65536;
constexpr double CLICK_MARGIN_HZ = 100.0;
constexpr int MAX_LINE_OFFSET_MEDIAN_HALF = 24;
constexpr double LINE_OFFSET_NOISE_FACTOR = 4.0;
constexpr double NOISY_CUTOFF_HZ = 850.0;
constexpr double FAIR_CUTOFF_HZ = 1400.0;      // between the noisy and the clean tier
constexpr double FAST_PIXEL_SECONDS = 0.0002;  // luminance this short gets a fair band of its own
constexpr double FAST_FAIR_CENTRE_HZ = 2100.0;
constexpr double FAST_FAIR_CUTOFF_HZ = 1600.0;
constexpr double PICTURE_CENTRE_HZ = 1900.0;
constexpr double CLEAN_CENTRE_HZ = 2300.0;
constexpr double CLEAN_CUTOFF_HZ = 2000.0;
// Length (samples at 48 000 Hz) of the response the sharpening undoes, and its strongest
// correction.
constexpr double SHARPEN_SAMPLES = 6.45;
constexpr double MAX_SHARPEN = 0.6;
// In noise only steps larger than this (second difference of pixel means) are sharpened:
// a stroke's edge is, the noise of a flat area at about 20 dB SNR mostly is not.
constexpr double NOISY_SHARPEN_THRESHOLD_HZ = 150.0;
// Rows of a weak recording are compared over this many pixels either side. Neighbouring
// rows that differ (mean square) by no more than this many times the noise read on the
// picture count as alike; beyond, a neighbour's weight falls by e for every four times
// that much.
constexpr int ROW_COMPARE_HALF_WIDTH = 1;
constexpr double ROW_PAIR_QUANTILE = 0.25;  // of a pair's columns
constexpr double ROW_QUIET_SHARE = 0.1;     // of the pairs
constexpr double ROW_NOISE_ALLOWANCE = 4.0;
constexpr double ROW_EDGE_FALLOFF = 4.0;
constexpr double NOISY_CHROMA_WINDOW_FRACTION = 1.5;
constexpr double EDGE_PIXEL_SAMPLES = 14.0;  // at 48 000 Hz

bool isColourDifference(SstvChannelRole role) {
  using R = SstvChannelRole;
  return role == R::CR || role == R::CB || role == R::CHROMA || role == R::U || role == R::V;
}

// The shortest pixel of a line's luminance or colour components; colour differences are
// left out, they are filtered apart.
double shortestLuminancePixel(const SstvMode& mode) {
  double shortest = std::numeric_limits<double>::infinity();
  for (const auto& task : mode.channelTasks()) {
    if (!isColourDifference(task.role)) shortest = std::min(shortest, task.pixelSeconds);
  }
  return shortest;
}

std::string hexUpper(int v) {
  static const char* DIGITS = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), DIGITS[v & 0xF]);
    v >>= 4;
  } while (v > 0);
  return s;
}

// Power of the audio at one frequency (Goertzel).
double tonePower(std::span<const float> audio, double hz, int sampleRate) {
  const double coeff = 2.0 * std::cos(2.0 * std::numbers::pi * hz / sampleRate);
  double s1 = 0.0, s2 = 0.0;
  for (float x : audio) {
    const double s0 = x + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

}  // namespace

int SstvDecoder::levelOf(double meanHz, double hedrShiftHz) {
  const double x = (meanHz - hedrShiftHz - SstvMode::BLACK_HZ) / (SstvMode::WHITE_HZ - SstvMode::BLACK_HZ) * 255.0;
  if (std::isnan(x)) return 0;
  return std::clamp(roundHalfUp(x), 0, 255);
}

// The frequency noise of an FM receiver rises with the video frequency (its power with the
// square), so on a weak signal most of a pixel's error lies in the upper part of the video
// band: a low-pass that narrows as the signal weakens trades a little sharpness for much
// less noise. Colour differences, amplified by the conversion back to RGB and in the
// colour modes sent for pairs of rows, are narrowed further. The signal-to-noise ratio is
// read on the header's leader; without a header, or when clean, nothing is narrowed.
void SstvDecoder::chooseVideoCutoffs(std::span<const float> audio,
                                     const std::optional<SstvVisDetector::Result>& header) {
  lumaCutoffHz_ = 0.0;
  chromaCutoffHz_ = 0.0;
  const auto leader = leaderOf(audio, header);
  if (!leader) return;
  const double quality = SstvDemodulator::estimateQualityDb(*leader, sampleRate_);
  if (quality >= SstvDemodulator::tierLowerBound(1)) return;
  const double snrDb = quality - QUALITY_ABOVE_SNR_DB;
  lumaCutoffHz_ = LUMA_CUTOFF_AT_10DB_HZ * std::pow(10.0, (snrDb - 10.0) / LUMA_CUTOFF_DB_PER_DECADE);
  chromaCutoffHz_ = CHROMA_CUTOFF_AT_10DB_HZ * std::pow(10.0, (snrDb - 10.0) / CHROMA_CUTOFF_DB_PER_DECADE);
}

std::optional<std::span<const float>> SstvDecoder::leaderOf(
    std::span<const float> audio, const std::optional<SstvVisDetector::Result>& header) const {
  if (!header) return std::nullopt;
  const auto leaderStart = header->stopEndSample -
                           static_cast<std::int64_t>(SstvEncoder::VIS_TOTAL_SECONDS * sampleRate_) +
                           static_cast<std::int64_t>(LEADER_MARGIN_SECONDS * sampleRate_);
  const auto leaderLength = static_cast<std::int64_t>(LEADER_QUALITY_SECONDS * sampleRate_);
  if (leaderStart < 0 || leaderStart + leaderLength > static_cast<std::int64_t>(audio.size())) return std::nullopt;
  return audio.subspan(static_cast<std::size_t>(leaderStart), static_cast<std::size_t>(leaderLength));
}

// Zero-phase second-order Butterworth low-pass (forward and backward), started at the
// first and last values so the scan's ends do not droop.
void SstvDecoder::videoLowpass(float* x, int n, double cutoffHz) const {
  const double K = std::tan(std::numbers::pi * std::min(MAX_VIDEO_CUTOFF_FRACTION, cutoffHz / sampleRate_));
  const double norm = 1.0 / (K * K + std::numbers::sqrt2 * K + 1.0);
  const double b0 = K * K * norm, b1 = 2.0 * b0, a1 = 2.0 * (K * K - 1.0) * norm;
  const double a2 = (K * K - std::numbers::sqrt2 * K + 1.0) * norm;
  const auto pass = [&](int from, int to, int step) {
    double x1 = x[from], x2 = x1, y1 = x1, y2 = x1;
    for (int m = from; m != to; m += step) {
      const double y = b0 * (x[m] + x2) + b1 * x1 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = x[m];
      y2 = y1;
      y1 = y;
      x[m] = static_cast<float>(y);
    }
  };
  pass(0, n, 1);
  pass(n - 1, -1, -1);
}

void SstvDecoder::resetFrameState() {
  crRow_.clear();
  cbRow_.clear();
  lastLineEven_ = true;
  lineOffsets_.clear();
  pendingY_.clear();
  pendingLine_ = -1;
  parityPhase_.reset();
}

// Each line would start on its own sync pulse, but one pulse's edge carries the noise of a
// few samples: the median of the offsets of the line and its neighbours follows a drifting
// or jumping clock as well and leaves most of that noise out.
void SstvDecoder::smoothLineOffsets(const SstvSync::SyncFit& fit, const SstvMode& mode, double effectiveRate) {
  const int lines = mode.radioLines();
  std::vector<double> raw(static_cast<std::size_t>(lines));
  for (int l = 0; l < lines; ++l) {
    raw[l] = fit.lineStartRefined(l, effectiveRate * mode.syncSeconds) - fit.lineStart(l);
  }
  // Weak signals time each pulse less exactly: the spread of the steps from line to line
  // (a drifting clock hardly shows in them) widens the median until it holds that noise
  // to about half a sample (the median of 8σ² values spreads about σ / 2.3).
  std::vector<double> steps;
  for (int l = 1; l < lines; ++l) steps.push_back(std::abs(raw[l] - raw[l - 1]));
  double spread = 0.0;
  if (!steps.empty()) {
    const auto mid = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
    std::nth_element(steps.begin(), mid, steps.end());
    spread = *mid / 0.954;  // median of |a − b| for two normal values of unit spread
  }
  lineOffsets_.assign(raw.size(), 0.0);
  if (spread * spread > MAX_LINE_OFFSET_MEDIAN_HALF) {
    // Beyond that the fitted line grid places each line better than its neighbours do,
    // moved by the median of all offsets: noise times the edges unevenly.
    std::vector<double> all(raw);
    const auto mid = all.begin() + static_cast<std::ptrdiff_t>(all.size() / 2);
    std::nth_element(all.begin(), mid, all.end());
    std::fill(lineOffsets_.begin(), lineOffsets_.end(), *mid);
    return;
  }
  const int half = std::max(saturatingToInt32(LINE_OFFSET_NOISE_FACTOR * spread * spread), LINE_OFFSET_MEDIAN_HALF);
  std::vector<double> window;
  for (int l = 0; l < lines; ++l) {
    window.assign(raw.begin() + std::max(0, l - half), raw.begin() + std::min(lines, l + half + 1));
    const auto mid = window.begin() + static_cast<std::ptrdiff_t>(window.size() / 2);
    std::nth_element(window.begin(), mid, window.end());
    lineOffsets_[l] = *mid;
  }
}

// One pulse's edge, read in noise, crosses the halfway level early more often than late,
// and the median of many such edges keeps that bias: the rows slide sideways as the signal
// weakens. The median track of all lines around the sync's trailing edge is as clean as
// the picture is long; its halfway crossing moves every line by the bias.
void SstvDecoder::alignToFoldedSync(std::span<const float> freqs, const SstvSync::SyncFit& fit, const SstvMode& mode,
                                    double effectiveRate, int validFrom) {
  if (mode.porchSeconds < FOLD_MIN_PORCH_SECONDS || lineOffsets_.empty()) return;
  const double syncS = effectiveRate * mode.syncSeconds, porchS = effectiveRate * mode.porchSeconds;
  const double edge = effectiveRate * mode.syncOffsetSeconds() + syncS;  // within the line
  const int before = std::max(2, saturatingToInt32(syncS / 2.0)), after = std::max(2, saturatingToInt32(porchS));
  const int lines = static_cast<int>(lineOffsets_.size());
  const double len = static_cast<double>(freqs.size());
  std::vector<std::vector<float>> columns(static_cast<std::size_t>(before + after));
  for (int l = 0; l < lines; ++l) {
    const double at = fit.lineStart(l) + lineOffsets_[l] + edge;
    if (at - before < validFrom || at + after + 1.0 >= len) continue;
    for (int t = -before; t < after; ++t) {
      const double x = at + t;
      const auto i = static_cast<std::size_t>(x);
      const double f = x - static_cast<double>(i);
      columns[static_cast<std::size_t>(t + before)].push_back(
          static_cast<float>(freqs[i] * (1.0 - f) + freqs[i + 1] * f));
    }
  }
  if (static_cast<int>(columns.front().size()) < FOLD_MIN_LINES) return;
  std::vector<double> profile(columns.size());
  for (std::size_t k = 0; k < columns.size(); ++k) {
    auto& c = columns[k];
    const auto mid = c.begin() + static_cast<std::ptrdiff_t>(c.size() / 2);
    std::nth_element(c.begin(), mid, c.end());
    profile[k] = *mid;
  }
  // Levels from the middle halves of the sync part and of the porch.
  const auto meanOf = [&](int from, int to) {
    double sum = 0.0;
    for (int k = from; k < to; ++k) sum += profile[static_cast<std::size_t>(k)];
    return sum / std::max(1, to - from);
  };
  const double syncLevel = meanOf(0, before / 2), porchLevel = meanOf(before + after / 4, before + 3 * after / 4);
  if (!(porchLevel - syncLevel > FOLD_MIN_STEP_HZ)) return;
  // Halfway from the sync up to black, as each pulse is timed: a short porch does not
  // settle at black before the picture begins.
  const double level = syncLevel + (SstvMode::BLACK_HZ - SstvMode::SYNC_HZ) / 2.0;
  // The crossing nearest the expected edge.
  double best = 0.0;
  bool found = false;
  for (int k = 1; k < static_cast<int>(profile.size()); ++k) {
    const double a = profile[static_cast<std::size_t>(k - 1)], b = profile[static_cast<std::size_t>(k)];
    if (a < level && b >= level) {
      const double x = k - 1 + (level - a) / (b - a) - before;
      if (!found || std::abs(x) < std::abs(best)) best = x;
      found = true;
    }
  }
  if (!found) return;
  for (double& o : lineOffsets_) o += best;
}

// 1200 Hz either side of 1900 Hz passes the tones and the slower pixel rates but smears
// the fast modes' pixels (PD-120 text, Robot chroma) over their neighbours. On a clean
// recording of a mode whose pixels need more (the deviation plus half the pixel rate
// beyond 1200 Hz) the band is opened to 300–4300 Hz: centred at 2300 Hz it reaches from
// well below the sync tone, whose edges time the lines, to white plus the fast modes'
// pixel sidebands, and the mixer's image of the lowest tone (1200 + 2300 Hz) stays about
// 40 dB down. Noisier recordings keep a band centred on the picture, narrower as the noise
// grows, where a wider one would only let in more noise. The quality is read on the
// header's first leader, a steady tone; without a header the default stays.
SstvDecoder::DemodBand SstvDecoder::demodBand(std::span<const float> audio,
                                              const std::optional<SstvVisDetector::Result>& header,
                                              const SstvMode& mode) const {
  const DemodBand standard{PICTURE_CENTRE_HZ, SstvDemodulator::DEFAULT_CUTOFF_HZ, false};
  const auto found = leaderOf(audio, header);
  if (!found) return standard;
  const auto leader = *found;
  const double quality = SstvDemodulator::estimateQualityDb(leader, sampleRate_);
  // A weak signal (below about 17 dB SNR in 3 kHz) loses more to noise than to blur: the
  // band is narrowed to what still passes the sync tone.
  if (quality < SstvDemodulator::tierLowerBound(2)) return {PICTURE_CENTRE_HZ, NOISY_CUTOFF_HZ, false};
  const bool fair = quality < SstvDemodulator::tierLowerBound(1);
  const DemodBand fairBand{PICTURE_CENTRE_HZ, FAIR_CUTOFF_HZ, false};
  // Clipped audio: the sync tone's third harmonic (3600 Hz) would fall inside the wider band.
  const double leaderHz = SstvMode::VIS_LEADER_HZ + header->hedrShiftHz;
  if (tonePower(leader, 3.0 * leaderHz, sampleRate_) > MAX_HARMONIC_RATIO * tonePower(leader, leaderHz, sampleRate_)) {
    return fair ? fairBand : standard;
  }
  // The shortest luminance pixels (PD-120: half the pixel rate 2.6 kHz) lose more of their
  // strokes to the fair band than they gain from its lower noise.
  if (fair)
    return shortestLuminancePixel(mode) < FAST_PIXEL_SECONDS
               ? DemodBand{FAST_FAIR_CENTRE_HZ, FAST_FAIR_CUTOFF_HZ, false}
               : fairBand;
  const double carson = (SstvMode::WHITE_HZ - SstvMode::BLACK_HZ) / 2.0 + 1.0 / (2.0 * mode.pixelSeconds);
  if (carson <= SstvDemodulator::DEFAULT_CUTOFF_HZ) return standard;
  return {CLEAN_CENTRE_HZ, CLEAN_CUTOFF_HZ, true};
}

SstvDecoder::Outcome SstvDecoder::decode(std::span<const float> audio, const SstvMode* forcedMode) {
  if (static_cast<std::int64_t>(audio.size()) < sampleRate_ / 2) return Failure{"音频过短（需至少 0.5 秒）"};

  // Fed in blocks: the same header as one call, without a copy of the whole recording.
  SstvVisDetector vis(sampleRate_);
  std::optional<SstvVisDetector::Result> header;
  for (std::size_t i = 0; i < audio.size() && !header; i += VIS_BLOCK_SAMPLES) {
    header = vis.process(audio.subspan(i, std::min(VIS_BLOCK_SAMPLES, audio.size() - i)));
  }

  const SstvMode* mode = forcedMode;
  double shift = 0.0;
  int searchFrom = 0;
  if (header) {
    shift = header->hedrShiftHz;
    searchFrom = std::max(0, static_cast<int>(std::clamp<std::int64_t>(header->stopEndSample, INT32_MIN, INT32_MAX)));
  }
  if (mode == nullptr) {
    if (!header) return Failure{"未识别到 VIS 头，请手动选择模式"};
    if (header->mode == nullptr) return Failure{"该 VIS 码未收录，暂不支持解码（0x" + hexUpper(header->visCode) + "）"};
    mode = header->mode;
  }

  const int span = std::clamp(roundHalfUp(mode->pixelSeconds * sampleRate_ * 0.5), 1, 16);
  const DemodBand band = demodBand(audio, header, *mode);
  averageChroma_ = header.has_value() && !band.clean;
  chooseVideoCutoffs(audio, header);
  const bool weak = lumaCutoffHz_ > 0.0;
  // The wide band of a clean recording is sharpened; a weak one only at edges that stand
  // out of the noise.
  sharpenSamples_ = band.clean || weak ? SHARPEN_SAMPLES * sampleRate_ / 48000.0 : 0.0;
  sharpenThresholdHz_ = weak ? NOISY_SHARPEN_THRESHOLD_HZ : 0.0;
  SstvDemodulator demod(sampleRate_, band.centreHz, band.cutoffHz, span);
  const auto freqs = demod.process(audio);
  std::optional<double> lineZero;
  if (header) lineZero = static_cast<double>(header->stopEndSample);
  auto outcome = decodeFromFrequencies(freqs, *mode, shift, searchFrom, demod.transientSamples(), lineZero);
  if (auto* s = std::get_if<Success>(&outcome); s && weak)
    smoothRows(s->result.pixels, s->result.width, s->result.height);
  return outcome;
}

// Each row of a weak recording carries noise of its own while pictures change little from
// row to row: a row is averaged with the rows above and below where they differ by no
// more than the noise does (an edge-preserving filter across the lines), and left as it
// is across an edge. How much rows differ by noise alone is read on the picture itself.
void SstvDecoder::smoothRows(std::vector<std::int32_t>& pixels, int width, int height) {
  if (width < 1 || height < 2) return;
  const std::vector<std::int32_t> src(pixels);
  const auto at = [&](int y, int x) { return src[static_cast<std::size_t>(y) * width + x]; };
  // Mean square difference of rows y and y + 1 around each column.
  std::vector<float> d2(static_cast<std::size_t>(width) * (height - 1));
  for (int y = 0; y + 1 < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double sum = 0.0;
      int n = 0;
      for (int dx = -ROW_COMPARE_HALF_WIDTH; dx <= ROW_COMPARE_HALF_WIDTH; ++dx) {
        const int xx = x + dx;
        if (xx < 0 || xx >= width) continue;
        const std::int32_t a = at(y, xx), b = at(y + 1, xx);
        for (int c = 0; c < 24; c += 8) {
          const double d = ((a >> c) & 0xFF) - ((b >> c) & 0xFF);
          sum += d * d;
        }
        n += 3;
      }
      d2[static_cast<std::size_t>(y) * width + x] = static_cast<float>(sum / n);
    }
  }
  // Each pair of rows: a low quantile over its columns, which vertical edges in part of the
  // row do not move. Of those the quietest pairs tell the noise, where a median of all would
  // take rows full of edges (text, fine stripes) for noise. Rows never written (black,
  // equal) do not count.
  std::vector<float> pairs, row;
  for (int y = 0; y + 1 < height; ++y) {
    row.assign(d2.begin() + static_cast<std::ptrdiff_t>(y) * width,
               d2.begin() + static_cast<std::ptrdiff_t>(y + 1) * width);
    const auto low = row.begin() + static_cast<std::ptrdiff_t>(ROW_PAIR_QUANTILE * static_cast<double>(row.size()));
    std::nth_element(row.begin(), low, row.end());
    if (*low > 0.0f) pairs.push_back(*low);
  }
  if (pairs.empty()) return;
  const auto quiet = pairs.begin() + static_cast<std::ptrdiff_t>(ROW_QUIET_SHARE * static_cast<double>(pairs.size()));
  std::nth_element(pairs.begin(), quiet, pairs.end());
  const double noise = ROW_NOISE_ALLOWANCE * *quiet;
  const double scale = -1.0 / (ROW_EDGE_FALLOFF * noise);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::int32_t own = at(y, x);
      double weightSum = 1.0;
      double r = SstvColor::redOf(own), g = SstvColor::greenOf(own), b = SstvColor::blueOf(own);
      for (int n : {y - 1, y + 1}) {
        if (n < 0 || n >= height) continue;
        const double d = d2[static_cast<std::size_t>(std::min(y, n)) * width + x];
        const double w = std::exp(std::max(0.0, d - noise) * scale);
        const std::int32_t other = at(n, x);
        weightSum += w;
        r += w * SstvColor::redOf(other);
        g += w * SstvColor::greenOf(other);
        b += w * SstvColor::blueOf(other);
      }
      pixels[static_cast<std::size_t>(y) * width + x] =
          SstvColor::pack(roundHalfUp(r / weightSum), roundHalfUp(g / weightSum), roundHalfUp(b / weightSum));
    }
  }
}

SstvDecoder::Outcome SstvDecoder::decodeFromFrequencies(std::span<const float> freqs, const SstvMode& mode,
                                                        double hedrShiftHz, int searchFromSample, int validFromSample,
                                                        std::optional<double> lineZeroSample) {
  auto fit = SstvSync::findSyncPulses(freqs, mode, sampleRate_, hedrShiftHz,
                                      std::max(searchFromSample, validFromSample), true);
  if (!fit) return Failure{"未检测到足够的行同步脉冲，请检查音频质量"};
  if (lineZeroSample) {
    // The pulses give the lines' phase and length; the header's end tells which line the
    // first pulse found belongs to.
    const double lines = std::round((fit->firstLineStart - *lineZeroSample) / fit->lineSamples);
    if (lines > 0.0) fit->firstLineStart -= lines * fit->lineSamples;
  }
  double shift = hedrShiftHz;
  if (fit->pulseCount >= MIN_SYNC_PULSES_FOR_SHIFT) shift = fit->measuredShiftHz();

  std::vector<std::int32_t> pixels(static_cast<std::size_t>(mode.linePixels) * mode.imageLines, 0);
  resetFrameState();
  const double rate = fit->effectiveRate(sampleRate_);
  smoothLineOffsets(*fit, mode, rate);
  alignToFoldedSync(freqs, *fit, mode, rate, validFromSample);
  if (mode.hasSharedChroma() && mode.parityMarker) {
    // Lines alternate strictly: the markers of the whole picture together tell which
    // lines are even, where one marker alone is lost in noise.
    int score = 0;
    for (int line = 0; line < mode.radioLines(); ++line) {
      const double start = radioLineStart(*fit, mode, line, rate);
      if (start < validFromSample || start + rate * mode.lineSeconds >= static_cast<double>(freqs.size())) continue;
      score += markerVote(freqs, mode, start, rate, shift) * (line % 2 == 0 ? 1 : -1);
    }
    parityPhase_ = score >= 0 ? 0 : 1;
  }
  int rows = 0;
  for (int line = 0; line < mode.radioLines(); ++line) {
    const LineStatus status = decodeRadioLine(freqs, *fit, mode, line, shift, pixels, validFromSample, rate);
    // A line before the readable audio (a Scottie line whose colour scans precede the
    // first sync found) is skipped; only the end of the audio ends the picture.
    if (status == LineStatus::END_OF_AUDIO) break;
    if (status == LineStatus::DECODED) rows += mode.imageRowsPerRadioLine();
  }
  if (rows == 0) return Failure{"没有解出任何图像行，请检查音频质量"};

  Result r;
  r.mode = &mode;
  r.width = mode.linePixels;
  r.height = mode.imageLines;
  r.pixels = std::move(pixels);
  r.hedrShiftHz = shift;
  r.slantRatio = fit->slantRatio();
  r.syncPulseCount = fit->pulseCount;
  r.decodedLines = std::min(rows, mode.imageLines);
  return Success{std::move(r)};
}

SstvDecoder::LineStatus SstvDecoder::decodeRadioLine(std::span<const float> freqs, const SstvSync::SyncFit& fit,
                                                     const SstvMode& mode, int line, double hedrShiftHz,
                                                     std::vector<std::int32_t>& pixels, int validFrom,
                                                     double effectiveRate) {
  const int W = mode.linePixels;
  if (static_cast<int>(crRow_.size()) != W) {
    crRow_.assign(W, 128);
    cbRow_.assign(W, 128);
  }
  const double lineStart = radioLineStart(fit, mode, line, effectiveRate);
  const auto tasks = mode.channelTasks();
  const double len = static_cast<double>(freqs.size());
  bool early = false;
  for (const auto& task : tasks) {
    const double scanStart = lineStart + effectiveRate * task.startSeconds;
    if (!(scanStart < len - 1.0)) return LineStatus::END_OF_AUDIO;
    if (scanStart < validFrom) early = true;
  }
  if (early) return LineStatus::NOT_YET_READABLE;

  std::vector<std::vector<int>> scans(tasks.size());
  for (std::size_t k = 0; k < tasks.size(); ++k) {
    const double scanStart = lineStart + effectiveRate * tasks[k].startSeconds;
    const double ps = effectiveRate * tasks[k].pixelSeconds;
    if (pixelNyquistFilter_) {
      measureScan(freqs, scanStart, ps, tasks[k].pixels, hedrShiftHz, scans[k], isColourDifference(tasks[k].role));
    } else {
      scans[k].resize(tasks[k].pixels);
      for (int m = 0; m < tasks[k].pixels; ++m) {
        scans[k][m] = sampleLevel(freqs, scanStart + ps * (m + 0.5), ps, hedrShiftHz);
      }
    }
  }

  using R = SstvChannelRole;
  const auto row = [&](int r) { return pixels.begin() + static_cast<std::ptrdiff_t>(r) * W; };
  switch (mode.layout) {
    case SstvChannelLayout::PD_FRAME: {
      auto upper = row(2 * line), lower = row(2 * line + 1);
      for (int x = 0; x < W; ++x) {
        upper[x] = SstvColor::ycbcrToRgb(scans[0][x], scans[1][x], scans[2][x]);
        lower[x] = SstvColor::ycbcrToRgb(scans[3][x], scans[1][x], scans[2][x]);
      }
      break;
    }
    case SstvChannelLayout::ROBOT_YUV: {
      auto out = row(line);
      if (mode.hasSharedChroma()) {
        // Each pair of lines sends R−Y on its even line and B−Y on its odd one; both rows
        // of the pair are drawn from the pair's own two. An even row is drawn at once with
        // the last B−Y known and again when its odd line arrives.
        const bool even = lineIsEven(freqs, mode, line, lineStart, effectiveRate, hedrShiftHz);
        std::copy_n(scans[1].begin(), W, (even ? crRow_ : cbRow_).begin());
        for (int x = 0; x < W; ++x) out[x] = SstvColor::ycbcrToRgb(scans[0][x], crRow_[x], cbRow_[x]);
        if (even) {
          pendingY_ = scans[0];
          pendingLine_ = line;
        } else {
          if (pendingLine_ >= 0 && pendingLine_ == line - 1) {
            auto above = row(pendingLine_);
            for (int x = 0; x < W; ++x) above[x] = SstvColor::ycbcrToRgb(pendingY_[x], crRow_[x], cbRow_[x]);
          }
          pendingLine_ = -1;
        }
      } else {
        for (int x = 0; x < W; ++x) out[x] = SstvColor::ycbcrToRgb(scans[0][x], scans[1][x], scans[2][x]);
      }
      break;
    }
    case SstvChannelLayout::RGB_SEQUENTIAL: {
      int red = 0, green = 0, blue = 0;
      for (std::size_t k = 0; k < tasks.size(); ++k) {
        if (tasks[k].role == R::RED) red = static_cast<int>(k);
        if (tasks[k].role == R::GREEN) green = static_cast<int>(k);
        if (tasks[k].role == R::BLUE) blue = static_cast<int>(k);
      }
      auto out = row(line);
      for (int x = 0; x < W; ++x) out[x] = scans[red][x] * 65536 + scans[green][x] * 256 + scans[blue][x];
      break;
    }
    case SstvChannelLayout::MONO: {
      auto out = row(line);
      for (int x = 0; x < W; ++x) out[x] = scans[0][x] * 0x010101;
      break;
    }
  }
  return LineStatus::DECODED;
}

double SstvDecoder::radioLineStart(const SstvSync::SyncFit& fit, const SstvMode& mode, int line,
                                   double effectiveRate) const {
  const double offset = line >= 0 && line < static_cast<int>(lineOffsets_.size())
                            ? lineOffsets_[line]
                            : fit.lineStartRefined(line, effectiveRate * mode.syncSeconds) - fit.lineStart(line);
  return fit.lineStart(line) + offset + groupDelaySamples_;
}

bool SstvDecoder::lineIsEven(std::span<const float> freqs, const SstvMode& mode, int line, double lineStart,
                             double effectiveRate, double hedrShiftHz) {
  if (!mode.parityMarker) return line % 2 == 0;
  if (parityPhase_) return (line + *parityPhase_) % 2 == 0;
  const int vote = markerVote(freqs, mode, lineStart, effectiveRate, hedrShiftHz);
  if (vote != 0) lastLineEven_ = vote > 0;
  return lastLineEven_;
}

int SstvDecoder::markerVote(std::span<const float> freqs, const SstvMode& mode, double lineStart, double effectiveRate,
                            double hedrShiftHz) const {
  if (!mode.parityMarker || freqs.empty()) return 0;
  const SstvParityMarker& pm = *mode.parityMarker;
  const double center = lineStart + effectiveRate * (pm.startSeconds + pm.seconds / 2.0);
  const double half = std::max(WINDOW_FRACTION * effectiveRate * pm.seconds, 1.0);
  const int len = static_cast<int>(freqs.size());
  const int lo = std::clamp(saturatingToInt32(center - half), 0, len - 1);
  const int hi = std::clamp(saturatingToInt32(center + half), lo + 1, len);
  double sum = 0.0;
  for (int i = lo; i < hi; ++i) sum += freqs[i];
  const double m = sum / (hi - lo) - hedrShiftHz;
  const double dE = std::abs(m - pm.evenHz), dO = std::abs(m - pm.oddHz);
  if (dE + PARITY_MARGIN_HZ < dO) return 1;
  if (dO + PARITY_MARGIN_HZ < dE) return -1;
  return 0;
}

void SstvDecoder::measureScan(std::span<const float> freqs, double scanStart, double ps, int pixels, double hedrShiftHz,
                              std::vector<int>& levels, bool chroma) {
  const int n = std::max(saturatingToInt32(ps * pixels), 2 * pixels);
  if (static_cast<int>(filterScratch_.size()) < n) filterScratch_.assign(n, 0.0f);
  float* x = filterScratch_.data();
  const std::int64_t b = saturatingToInt32(scanStart);
  const std::int64_t last = static_cast<std::int64_t>(freqs.size()) - 1;
  float lastFinite = static_cast<float>(SstvMode::BLACK_HZ);
  // Noise clicks throw the track thousands of hertz out; held to a little beyond black and
  // white, one click no longer outweighs the pixels around it.
  const auto lo = static_cast<float>(SstvMode::BLACK_HZ + hedrShiftHz - CLICK_MARGIN_HZ);
  const auto hi = static_cast<float>(SstvMode::WHITE_HZ + hedrShiftHz + CLICK_MARGIN_HZ);
  for (int m = 0; m < n; ++m) {
    const float v = freqs[static_cast<std::size_t>(std::clamp<std::int64_t>(b + m, 0, last))];
    if (std::isfinite(v)) lastFinite = std::clamp(v, lo, hi);
    x[m] = lastFinite;
  }
  const double videoHz = chroma ? chromaCutoffHz_ : lumaCutoffHz_;
  if (videoHz > 0.0 && n >= 4) {
    videoLowpass(x, n, videoHz);
  } else if (n >= 4 && pixels >= 1) {
    // Zero-phase one-pole low-pass at half the pixel rate: a forward and a backward pass.
    const double fc = std::min(0.5, pixels / (2.0 * n));
    if (fc > 0.0) {
      const double c = std::cos(2.0 * std::numbers::pi * fc);
      const double a = c - 1.0 + std::sqrt(c * c - 4.0 * c + 3.0);
      if (a > 0.0) {
        const auto k = static_cast<float>(std::sqrt(a));
        float y = x[0];
        for (int m = 0; m < n; ++m) {
          y = y + (x[m] - y) * k;
          x[m] = y;
        }
        y = x[n - 1];
        for (int m = n - 1; m >= 0; --m) {
          y = y + (x[m] - y) * k;
          x[m] = y;
        }
      }
    }
  }
  levels.resize(pixels);
  means_.resize(pixels);
  // Without the clean recording's wide band, colour differences are averaged over three
  // pixels: their noise, amplified by the conversion to RGB, outweighs the detail.
  const double fraction = chroma && averageChroma_ ? NOISY_CHROMA_WINDOW_FRACTION : WINDOW_FRACTION;
  const double h = std::max(fraction * ps, 1.0);
  for (int m = 0; m < pixels; ++m) {
    const double c = ps * (m + 0.5);
    const int lo = std::clamp(saturatingToInt32(c - h), 0, n - 1);
    const int hi = std::clamp(saturatingToInt32(c + h), lo + 1, n);
    double sum = 0.0;
    for (int i = lo; i < hi; ++i) sum += x[i];
    means_[m] = sum / (hi - lo);
  }
  // On a clean recording the demodulator's and the scan filter's response, a fixed time,
  // spreads each pixel over its neighbours, the more the shorter the pixel; a three-tap
  // inverse of that spread gives the detail back.
  // Colour differences are left as they are: their short pixels would ring.
  const double k = sharpenSamples_ > 0.0 && !chroma ? std::min(MAX_SHARPEN, std::pow(sharpenSamples_ / ps, 2.0)) : 0.0;
  for (int m = 0; m < pixels; ++m) {
    double v = means_[m];
    if (k > 0.0 && m > 0 && m + 1 < pixels) {
      const double step = 2.0 * means_[m] - means_[m - 1] - means_[m + 1];
      if (std::abs(step) >= sharpenThresholdHz_) v += k * step;
    }
    levels[m] = levelOf(v, hedrShiftHz);
  }
  // A pixel shorter than the demodulator's response takes, at either end of its scan, as
  // much of the porch, marker or sync beside it as of itself: the inner neighbour is the
  // better guess.
  if (pixels >= 3 && ps * 48000.0 / sampleRate_ < EDGE_PIXEL_SAMPLES) {
    levels[0] = levels[1];
    levels[pixels - 1] = levels[pixels - 2];
  }
}

int SstvDecoder::sampleLevel(std::span<const float> freqs, double centerSample, double pixelSamples,
                             double hedrShiftHz) const {
  const int h = std::max(saturatingToInt32(WINDOW_FRACTION * pixelSamples), 1);
  const int len = static_cast<int>(freqs.size());
  if (len == 0) return 0;
  const int lo = std::clamp(saturatingToInt32(centerSample - h), 0, len - 1);
  const int hi = std::clamp(saturatingToInt32(centerSample + h), lo + 1, len);
  double sum = 0.0;
  for (int i = lo; i < hi; ++i) sum += freqs[i];
  return levelOf(sum / (hi - lo), hedrShiftHz);  // a non-finite mean reads as black
}

std::string toString(const SstvDecoder::Result& r) {
  using shared::text::formatDouble;
  std::string px = "[";
  for (std::size_t i = 0; i < r.pixels.size(); ++i) {
    if (i) px += ", ";
    px += std::to_string(r.pixels[i]);
  }
  return std::string("Result(mode=") + (r.mode ? r.mode->enumName : "null") + ", width=" + std::to_string(r.width) +
         ", height=" + std::to_string(r.height) + ", pixels=" + px + "], hedrShiftHz=" + formatDouble(r.hedrShiftHz) +
         ", slantRatio=" + formatDouble(r.slantRatio) + ", syncPulseCount=" + std::to_string(r.syncPulseCount) +
         ", decodedLines=" + std::to_string(r.decodedLines) + ")";
}

}  // namespace velkor::data::sstv
