#include "core/data/ft8/ft8_decoder.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

#include "core/data/ft8/baseband.h"
#include "core/data/ft8/ft8_constants.h"
#include "core/data/ft8/ft8_encoder.h"
#include "core/data/ft8/ft8_ldpc.h"
#include "core/data/ft8/ft8_protocol.h"
#include "core/shared/text/text.h"

namespace velkor::data::ft8 {

namespace {

constexpr int FIRST_ROW = 2 * Ft8Decoder::MIN_TIME_OFFSET;                           // earliest half-symbol row
constexpr int LAST_ROW = 2 * (Ft8Decoder::MAX_TIME_OFFSET + FT8_FRAME_SYMBOLS) + 1;  // latest row any frame reads
constexpr int BASE_COUNT = 2 * Ft8Decoder::MAX_FREQ_OFFSET + 2;                      // tone-0 positions in half bins
constexpr int START_COUNT = 2 * (Ft8Decoder::MAX_TIME_OFFSET - Ft8Decoder::MIN_TIME_OFFSET) + 2;  // start positions
constexpr std::array<float, 4> NOISE_OFFSETS_HZ = {-200.0f, -100.0f, 100.0f, 200.0f};  // noise bands beside a signal
constexpr int FINE_FREQ_STEPS = 6;          // frequency hypotheses each side of the coarse one
constexpr double FINE_FREQ_STEP_HZ = 0.25;  // their spacing, Hz
constexpr int FINE_TIME_RANGE = 10;         // start hypotheses each side, baseband samples (1/16 symbol)
// dB from one 6.25 Hz bin to 2500 Hz (-26.02), calibrated against ft8sim.
constexpr float SNR_OFFSET_DB = -26.0f;
constexpr double SNR_MIN_RATIO = 1e-3;  // floor of the signal-to-noise ratio (-30 dB)

float syncScore(const Waterfall& waterfall, int j0, int base) {
  float sum = 0;
  int n = 0;
  for (int m = 0; m < FT8_SYNC_BLOCKS; ++m) {
    for (int k = 0; k < FT8_SYNC_LENGTH; ++k) {
      const int j = j0 + 2 * (FT8_SYNC_SPACING * m + k);
      if (!waterfall.valid(j)) continue;
      const int c = FT8_COSTAS[static_cast<std::size_t>(k)];
      const int bin = base + 2 * c;
      const float p = waterfall.level(j, bin);
      if (c > 0) {
        sum += p - waterfall.level(j, bin - 2);
        ++n;
      }
      if (c < 7) {
        sum += p - waterfall.level(j, bin + 2);
        ++n;
      }
      if (k > 0 && waterfall.valid(j - 2)) {
        sum += p - waterfall.level(j - 2, bin);
        ++n;
      }
      if (k < 6 && waterfall.valid(j + 2)) {
        sum += p - waterfall.level(j + 2, bin);
        ++n;
      }
    }
  }
  return n > 0 ? sum / static_cast<float>(n) : -1.0f;
}

using ToneValues = std::array<std::array<std::complex<float>, FT8_TONE_COUNT>, FT8_FRAME_SYMBOLS>;

// One candidate after fine tuning: the 8 tone filter outputs of every symbol (each
// referred to its own symbol start, so a continuous-phase signal keeps its phase from
// symbol to symbol), or nothing for symbols outside the recording.
struct FineSignal {
  int start = 0;     // frame start, baseband samples from the recording's start
  float freqHz = 0;  // tone 0, Hz
  ToneValues value{};
  std::array<bool, FT8_FRAME_SYMBOLS> present{};
};

// DFT kernels of one symbol at the 8 tones.
const std::array<std::array<std::complex<float>, Baseband::SYMBOL>, FT8_TONE_COUNT>& toneKernels() {
  static const auto k = [] {
    std::array<std::array<std::complex<float>, Baseband::SYMBOL>, FT8_TONE_COUNT> t{};
    for (int tone = 0; tone < FT8_TONE_COUNT; ++tone)
      for (int n = 0; n < Baseband::SYMBOL; ++n) {
        const double a = -2.0 * 3.14159265358979323846 * tone * n / Baseband::SYMBOL;
        t[static_cast<std::size_t>(tone)][static_cast<std::size_t>(n)] = {static_cast<float>(std::cos(a)),
                                                                          static_cast<float>(std::sin(a))};
      }
    return t;
  }();
  return k;
}

// exp(-2 pi i shift t) over the baseband for every fine frequency hypothesis.
const std::vector<std::vector<std::complex<float>>>& frequencyShifts() {
  static const auto table = [] {
    std::vector<std::vector<std::complex<float>>> t;
    for (int f = -FINE_FREQ_STEPS; f <= FINE_FREQ_STEPS; ++f) {
      std::vector<std::complex<float>> row(Baseband::SIGNAL_FFT);
      for (int n = 0; n < Baseband::SIGNAL_FFT; ++n) {
        const double a = -2.0 * 3.14159265358979323846 * FINE_FREQ_STEP_HZ * f * n / Baseband::RATE_HZ;
        row[static_cast<std::size_t>(n)] = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
      }
      t.push_back(std::move(row));
    }
    return t;
  }();
  return table;
}

std::complex<float> toneValue(std::span<const std::complex<float>> z, int at, int tone) {
  const auto& kernel = toneKernels()[static_cast<std::size_t>(tone)];
  std::complex<float> acc{};
  for (int n = 0; n < Baseband::SYMBOL; ++n)
    acc += z[static_cast<std::size_t>(at + n)] * kernel[static_cast<std::size_t>(n)];
  return acc;
}

// exp(2 pi i tone / 16): moves a tone filter's output one sample later.
std::complex<float> slideRotation(int tone) {
  static const auto table = [] {
    std::array<std::complex<float>, FT8_TONE_COUNT> t{};
    for (int i = 0; i < FT8_TONE_COUNT; ++i) {
      const double a = 2.0 * 3.14159265358979323846 * i / Baseband::SYMBOL;
      t[static_cast<std::size_t>(i)] = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
    }
    return t;
  }();
  return table[static_cast<std::size_t>(tone)];
}

bool symbolInside(int at, int validSamples) { return at >= 0 && at + Baseband::SYMBOL <= validSamples; }

// The 8 tone filter outputs of every symbol of a frame starting at `start`.
void readSymbols(std::span<const std::complex<float>> z, int start, int valid, ToneValues& value,
                 std::array<bool, FT8_FRAME_SYMBOLS>& present) {
  for (int s = 0; s < FT8_FRAME_SYMBOLS; ++s) {
    const int at = start + Baseband::SYMBOL * s;
    present[static_cast<std::size_t>(s)] = symbolInside(at, valid);
    if (!present[static_cast<std::size_t>(s)]) continue;
    for (int t = 0; t < FT8_TONE_COUNT; ++t)
      value[static_cast<std::size_t>(s)][static_cast<std::size_t>(t)] = toneValue(z, at, t);
  }
}

// Best start (baseband samples) and frequency around the coarse position, by Costas power.
FineSignal fineTune(const Baseband& baseband, float coarseHz, int coarseStart) {
  const auto y = baseband.extract(coarseHz);
  const int valid = std::min(baseband.validSamples(), Baseband::SIGNAL_FFT);
  std::vector<std::complex<float>> z(y.size());
  std::vector<std::complex<float>> bestZ;
  float best = -1.0f;
  FineSignal sig;
  const auto& rotations = frequencyShifts();
  for (int f = -FINE_FREQ_STEPS; f <= FINE_FREQ_STEPS; ++f) {
    const double shift = FINE_FREQ_STEP_HZ * f;
    const auto& rotation = rotations[static_cast<std::size_t>(f + FINE_FREQ_STEPS)];
    for (std::size_t n = 0; n < y.size(); ++n) z[n] = y[n] * rotation[n];
    // Costas power at every start, each symbol's filter slid one sample at a time.
    std::array<float, 2 * FINE_TIME_RANGE + 1> score{};
    for (int m = 0; m < FT8_SYNC_BLOCKS; ++m) {
      for (int k = 0; k < FT8_SYNC_LENGTH; ++k) {
        const int tone = FT8_COSTAS[static_cast<std::size_t>(k)];
        const int first = coarseStart - FINE_TIME_RANGE + Baseband::SYMBOL * (FT8_SYNC_SPACING * m + k);
        std::complex<float> x{};
        int previous = -2;
        for (int d = 0; d <= 2 * FINE_TIME_RANGE; ++d) {
          const int at = first + d;
          if (!symbolInside(at, valid)) continue;
          x = (previous == at - 1)
                  ? (x - z[static_cast<std::size_t>(at - 1)] + z[static_cast<std::size_t>(at + Baseband::SYMBOL - 1)]) *
                        slideRotation(tone)
                  : toneValue(z, at, tone);
          previous = at;
          score[static_cast<std::size_t>(d)] += std::norm(x);
        }
      }
    }
    for (int d = 0; d <= 2 * FINE_TIME_RANGE; ++d) {
      if (score[static_cast<std::size_t>(d)] > best) {
        best = score[static_cast<std::size_t>(d)];
        sig.start = coarseStart - FINE_TIME_RANGE + d;
        sig.freqHz = coarseHz + static_cast<float>(shift);
        bestZ = z;
      }
    }
  }
  if (bestZ.empty()) return sig;
  readSymbols(bestZ, sig.start, valid, sig.value, sig.present);
  return sig;
}

// Soft bits are read from symbols detected one at a time, then (when that does not
// decode) coherently in groups of two and three: the signal's phase runs on from symbol
// to symbol, so a group gathers the energy of all its symbols against the same noise.
constexpr std::array<int, 3> SOFT_SPANS = {1, 2, 3};

// Max-log soft bits of the 58 data symbols, scaled to the variance the LDPC decoder
// expects; false when they carry no information at all.
bool softBits(const FineSignal& sig, int span, std::array<float, Ft8Decoder::LDPC_N>& soft) {
  soft.fill(0.0f);
  constexpr int RUN = FT8_DATA_SYMBOLS / 2;  // data symbols between two Costas blocks
  for (int first = 0; first < FT8_DATA_SYMBOLS; first += span) {
    const int runEnd = first < RUN ? RUN : FT8_DATA_SYMBOLS;
    const int k = std::min(span, runEnd - first);
    if (k < span) first = runEnd - span;  // keep the last group inside its run
    bool present = true;
    for (int j = 0; j < span; ++j)
      present = present && sig.present[static_cast<std::size_t>(frameSymbolOfData(first + j))];
    if (!present) continue;
    const int bits = 3 * span;
    std::array<float, 9> one;
    std::array<float, 9> zero;
    one.fill(0.0f);
    zero.fill(0.0f);
    for (int c = 0; c < (1 << bits); ++c) {
      std::complex<float> sum{};
      for (int j = 0; j < span; ++j) {
        const int v = (c >> (3 * (span - 1 - j))) & 7;
        sum += sig.value[static_cast<std::size_t>(frameSymbolOfData(first + j))]
                        [static_cast<std::size_t>(FT8_GRAY_MAP[static_cast<std::size_t>(v)])];
      }
      // Maxima of power; the amplitude is taken of the maxima only.
      const float m = std::norm(sum);
      for (int q = 0; q < bits; ++q) {
        auto& slot = ((c >> (bits - 1 - q)) & 1) ? one[static_cast<std::size_t>(q)] : zero[static_cast<std::size_t>(q)];
        slot = std::max(slot, m);
      }
    }
    for (int q = 0; q < bits; ++q)
      soft[static_cast<std::size_t>(3 * first + q)] =
          std::sqrt(one[static_cast<std::size_t>(q)]) - std::sqrt(zero[static_cast<std::size_t>(q)]);
  }
  float sum = 0;
  float sum2 = 0;
  for (float v : soft) {
    sum += v;
    sum2 += v * v;
  }
  const float variance = (sum2 - sum * sum / Ft8Decoder::LDPC_N) / Ft8Decoder::LDPC_N;
  if (!(variance > 0)) return false;
  const float scale = std::sqrt(Ft8Decoder::SOFT_BIT_SCALE / variance);
  for (float& v : soft) v *= scale;
  return true;
}

// Signal power of the sent tones against the noise that the same tone filters read in
// bands beside the signal (the median of four, so one other signal there does no harm),
// converted from one 6.25 Hz bin to 2500 Hz and calibrated against ft8sim.
float measureSnr(const Baseband& baseband, const FineSignal& sig, const std::vector<int>& tones) {
  double signal = 0;
  int count = 0;
  for (int s = 0; s < FT8_FRAME_SYMBOLS; ++s) {
    if (!sig.present[static_cast<std::size_t>(s)]) continue;
    signal +=
        std::norm(sig.value[static_cast<std::size_t>(s)][static_cast<std::size_t>(tones[static_cast<std::size_t>(s)])]);
    ++count;
  }
  if (count == 0) return 0.0f;
  signal /= count;
  const int valid = std::min(baseband.validSamples(), Baseband::SIGNAL_FFT);
  std::array<double, NOISE_OFFSETS_HZ.size()> noise{};
  for (std::size_t i = 0; i < NOISE_OFFSETS_HZ.size(); ++i) {
    ToneValues value{};
    std::array<bool, FT8_FRAME_SYMBOLS> present{};
    readSymbols(baseband.extract(sig.freqHz + NOISE_OFFSETS_HZ[i]), sig.start, valid, value, present);
    double sum = 0;
    for (int s = 0; s < FT8_FRAME_SYMBOLS; ++s)
      if (present[static_cast<std::size_t>(s)])
        for (const auto& v : value[static_cast<std::size_t>(s)]) sum += std::norm(v);
    noise[i] = sum / (count * FT8_TONE_COUNT);
  }
  std::sort(noise.begin(), noise.end());
  const double n = (noise[1] + noise[2]) / 2;
  if (!(n > 0)) return signal > 0 ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
  const double excess = (signal - n) / n;
  return static_cast<float>(10.0 * std::log10(std::max(excess, SNR_MIN_RATIO)) + SNR_OFFSET_DB);
}

std::string hexOf(std::span<const std::uint8_t> bytes) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string s;
  for (auto b : bytes) {
    s += DIGITS[b >> 4];
    s += DIGITS[b & 15];
  }
  return s;
}

}  // namespace

Ft8Decoder::DecodeResult Ft8Decoder::DecodeResult::failed(std::string reason) {
  DecodeResult r;
  r.messageText = std::move(reason);
  return r;
}

std::vector<Ft8Decoder::Candidate> Ft8Decoder::findCandidates(const Waterfall& waterfall) {
  std::vector<float> score(static_cast<std::size_t>(START_COUNT) * BASE_COUNT);
  auto at = [&](int t, int b) -> float& {
    return score[static_cast<std::size_t>(t) * BASE_COUNT + static_cast<std::size_t>(b)];
  };
  for (int t = 0; t < START_COUNT; ++t)
    for (int b = 0; b < BASE_COUNT; ++b) at(t, b) = syncScore(waterfall, FIRST_ROW + t, b);
  std::vector<Candidate> out;
  for (int t = 0; t < START_COUNT; ++t) {
    for (int b = 0; b < BASE_COUNT; ++b) {
      const float s = at(t, b);
      if (!(s >= SYNC_THRESHOLD)) continue;
      // Keep only local maxima: one signal gives one candidate, not a cluster.
      bool best = true;
      for (int dt = -1; dt <= 1 && best; ++dt) {
        for (int db = -1; db <= 1 && best; ++db) {
          const int tt = t + dt;
          const int bb = b + db;
          if ((dt == 0 && db == 0) || tt < 0 || tt >= START_COUNT || bb < 0 || bb >= BASE_COUNT) continue;
          const float o = at(tt, bb);
          best = o < s || (o == s && (dt > 0 || (dt == 0 && db > 0)));
        }
      }
      if (!best) continue;
      const int j0 = FIRST_ROW + t;
      const int tOff = j0 >= 0 ? j0 / 2 : -((-j0 + 1) / 2);
      out.push_back({tOff, j0 - 2 * tOff, b / 2, b % 2, s});
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
  if (out.size() > MAX_CANDIDATES) out.resize(MAX_CANDIDATES);
  return out;
}

std::optional<Ft8Decoder::DecodeResult> Ft8Decoder::decodeCandidate(const Baseband& baseband, const Candidate& c) {
  const int j0 = 2 * c.timeOffset + c.timeSub;
  const float coarseHz = Waterfall::LOW_HZ + Waterfall::BIN_HZ * static_cast<float>(2 * c.freqOffset + c.freqSub);
  const FineSignal sig = fineTune(baseband, coarseHz, j0 * (Baseband::SYMBOL / 2));

  std::array<float, LDPC_N> soft{};
  for (const int span : SOFT_SPANS) {
    if (!softBits(sig, span, soft)) return std::nullopt;
    const auto [errors, bits] = Ft8Ldpc::bpDecode(soft, LDPC_ITERATIONS);
    if (errors != 0) continue;
    Block91 a91{};
    for (int b = 0; b < Ft8Ldpc::K; ++b)
      if (bits[static_cast<std::size_t>(b)])
        a91[static_cast<std::size_t>(b / 8)] |= static_cast<std::uint8_t>(0x80 >> (b % 8));
    Block91 cleared = a91;
    cleared[9] &= 0xF8;
    cleared[10] = 0;
    if (Ft8Protocol::extractCrc(a91) != Ft8Protocol::computeCrc(cleared, 82)) continue;
    // An all-zero block passes the CRC trivially; no transmitter sends it.
    if (std::all_of(a91.begin(), a91.end(), [](std::uint8_t x) { return x == 0; })) continue;

    DecodeResult r;
    r.success = true;
    r.crcValid = true;
    r.syncScore = c.score;
    r.freqOffset = c.freqOffset;
    const std::span<const std::uint8_t> payload(a91.data(), 10);
    r.messageText = Ft8Protocol::unpackMessage(payload);
    r.raw77Hex = hexOf(payload);
    r.snr = measureSnr(baseband, sig, Ft8Encoder::tonesFromCodeword(Ft8Ldpc::encode174(a91)));
    r.dt = static_cast<float>(sig.start) / Baseband::RATE_HZ;
    r.freqHz = sig.freqHz;
    return r;
  }
  return std::nullopt;
}

Ft8Decoder::DecodeResult Ft8Decoder::decode(std::span<const std::int16_t> pcm) {
  if (pcm.size() < static_cast<std::size_t>(MIN_SAMPLES)) return DecodeResult::failed("音频太短 (需至少 79 个符号槽)");
  const std::size_t n = std::min(pcm.size(), static_cast<std::size_t>(MAX_SAMPLES));
  std::vector<float> x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<float>(pcm[i]) / 32768.0f;
  const Waterfall waterfall(x, FIRST_ROW, LAST_ROW - FIRST_ROW + 1);
  const auto candidates = findCandidates(waterfall);
  if (candidates.empty()) return DecodeResult::failed("未检测到 FT8 同步信号");
  const Baseband baseband(x);
  // Candidates come best sync first, so the first decode is the best decodable one.
  for (const auto& c : candidates) {
    if (auto r = decodeCandidate(baseband, c)) return *r;
  }
  return DecodeResult::failed("未解码出有效 FT8 消息（CRC 校验失败）");
}

std::string toString(const Ft8Decoder::Candidate& c) {
  return "Candidate(timeOffset=" + std::to_string(c.timeOffset) + ", timeSub=" + std::to_string(c.timeSub) +
         ", freqOffset=" + std::to_string(c.freqOffset) + ", freqSub=" + std::to_string(c.freqSub) +
         ", score=" + shared::text::formatDouble(c.score) + ")";
}

std::string toString(const Ft8Decoder::DecodeResult& r) {
  return "DecodeResult(success=" + std::string(r.success ? "true" : "false") +
         ", syncScore=" + shared::text::formatDouble(r.syncScore) + ", freqOffset=" + std::to_string(r.freqOffset) +
         ", messageText=" + r.messageText + ", raw77Hex=" + r.raw77Hex +
         ", crcValid=" + std::string(r.crcValid ? "true" : "false") + ", snr=" + shared::text::formatDouble(r.snr) +
         ", dt=" + shared::text::formatDouble(r.dt) + ", freqHz=" + shared::text::formatDouble(r.freqHz) + ")";
}

}  // namespace velkor::data::ft8
