// SSTV and HF fax codec figures: full decodes and encodes through the bridges, and the
// quality of round trips (PSNR of the decoded test card) clean, at 20 dB SNR in 3 kHz and
// with the sender's clock 0.5 % off. Quality runs once; its figures are counters.
#include <cmath>
#include <map>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "core/data/sstv/sstv_color.h"
#include "core/data/sstv/sstv_decoder.h"
#include "core/data/sstv/sstv_encoder.h"
#include "core/data/sstv/sstv_mode.h"
#include "core/facade/hf_fax_bridge.h"
#include "core/facade/sstv_bridge.h"
#include "core/shared/pcm16.h"
#include "tests/core/data/sstv/fax_signal.h"
#include "tests/core/data/sstv/test_card.h"

namespace {

using velkor::data::sstv::SstvMode;
using velkor::data::sstv::SstvModeId;
using velkor::facade::SstvBridge;

// The sample rate used for encoding and decoding, and for turning the PCM length into seconds.
constexpr int RATE = 48000;

// Encodes each mode's test card once and keeps the result in a static map, so decode timings never
// include the encode. std::map nodes do not move, so the returned references stay valid when later
// modes are added.
const std::vector<std::uint8_t>& transmission(SstvModeId id) {
  static std::map<SstvModeId, std::vector<std::uint8_t>> cache;
  auto it = cache.find(id);
  if (it == cache.end()) {
    const auto& m = SstvMode::of(id);
    const auto card = velkor::testing::makeTestCard(m.linePixels, m.imageLines);
    it = cache.emplace(id, SstvBridge::encodePcm(card, m.linePixels, m.imageLines, m.visCode, 0.0)).first;
  }
  return it->second;
}

void BM_SstvDecode(benchmark::State& state, SstvModeId id) {
  const auto& pcm = transmission(id);
  for (auto _ : state) {
    const auto o = SstvBridge::decodePcm(pcm, 0);
    // A failed decode marks the run with the decoder's own message instead of reporting a time.
    if (!o.success) state.SkipWithError(o.error.c_str());
    benchmark::DoNotOptimize(o.pixels.data());
  }
  // Two bytes per 16-bit sample: for example, 96,000 bytes at 48 kHz is 1 second of audio.
  state.counters["audio_s"] = pcm.size() / 2.0 / RATE;
}
BENCHMARK_CAPTURE(BM_SstvDecode, Robot36, SstvModeId::ROBOT_36)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SstvDecode, PD120, SstvModeId::PD_120)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SstvDecode, PD290, SstvModeId::PD_290)->Unit(benchmark::kMillisecond);

void BM_SstvEncodePD290(benchmark::State& state) {
  const auto& m = SstvMode::of(SstvModeId::PD_290);
  // The card is built once; the loop times only the encode.
  const auto card = velkor::testing::makeTestCard(m.linePixels, m.imageLines);
  for (auto _ : state) {
    const auto pcm = SstvBridge::encodePcm(card, m.linePixels, m.imageLines, m.visCode, 0.0);
    benchmark::DoNotOptimize(pcm.data());
  }
}
BENCHMARK(BM_SstvEncodePD290)->Unit(benchmark::kMillisecond);

void BM_HfFaxDecode1200Lines(benchmark::State& state) {
  // A static, immediately invoked lambda, so the 1200-line signal is built once however many times
  // the benchmark runs.
  static const auto pcm = [] {
    velkor::testing::FaxSignal s;
    s.startSignal(5.0);
    s.phasing(20);
    for (int k = 0; k < 1200; ++k) {
      // Forty alternating stripes across each line, shifted by one stripe every 20 lines, so the
      // image changes down the page.
      s.line([k](double x) { return ((static_cast<int>(x * 40) + k / 20) % 2) ? 0.9 : 0.1; });
    }
    return velkor::shared::floatsToPcm16(s.audio());
  }();
  for (auto _ : state) {
    const auto o = velkor::facade::HfFaxBridge::decodePcm(pcm, false);
    if (!o.success) state.SkipWithError(o.error.c_str());
    benchmark::DoNotOptimize(o.pixels.data());
    // Records how many lines the decoder produced, to compare against the 1200 sent.
    state.counters["lines"] = o.height;
  }
}
BENCHMARK(BM_HfFaxDecode1200Lines)->Unit(benchmark::kMillisecond);

// A chart sent as on the air (start signal, 30 s of phasing with the line grid starting
// `gridOffset` seconds after the start signal, 60 picture lines, stop signal, black), clean,
// at 20 dB SNR and drifting 1 Hz/s: rows kept, and the column offset of a thin dark line.
void BM_HfFaxAlignment(benchmark::State& state) {
  constexpr int LINES = 60;
  // Columns 320 and 321 out of 640 are dark, so a perfectly aligned decode puts their centre at
  // 320.5.
  const auto chart = [](double x) {
    const int col = static_cast<int>(x * 640);
    return (col == 320 || col == 321) ? 0.0 : 1.0;
  };
  const auto send = [&](double gridOffset, double snrDb, double driftHzPerSecond) {
    velkor::testing::FaxSignal s;
    s.startSignal(5.0);
    // The tone held for gridOffset seconds shifts the line grid against the start signal, as the
    // cases below vary.
    s.hold(1500, gridOffset);
    s.phasing(60);
    for (int k = 0; k < LINES; ++k) s.line(chart);
    s.startSignal(5.0, 450.0);
    s.hold(1500, 10.0);
    // Sample i lies i / rate seconds into the signal, so at 1 Hz/s the tone is 10 Hz high after 10
    // seconds.
    for (std::size_t i = 0; i < s.freqs.size(); ++i) s.freqs[i] += driftHzPerSecond * static_cast<double>(i) / s.rate;
    auto audio = s.audio();
    // An SNR of 90 dB or more stands for a clean signal, and no noise is added.
    if (snrDb < 90.0) velkor::testing::addNoise(audio, snrDb, s.rate);
    return velkor::shared::floatsToPcm16(audio);
  };
  struct Case {
    const char* name;
    double snr, drift;
  };
  // Three conditions times four grid offsets make twelve decodes per iteration.
  const Case cases[] = {{"clean", 99.0, 0.0}, {"20db", 20.0, 0.0}, {"drift", 99.0, 1.0}};
  for (auto _ : state) {
    double worstOffset = 0.0;
    for (const auto& c : cases) {
      for (double gridOffset : {0.0, 0.123, 0.31, 0.4995}) {
        const auto o = velkor::facade::HfFaxBridge::decodePcm(send(gridOffset, c.snr, c.drift), false);
        double weight = 0.0, sum = 0.0;
        // A darkness-weighted centroid over columns 300 to 341 of all rows, with the low byte
        // inverted so that darker pixels weigh more. If all darkness sits evenly in columns 321
        // and 322, the centroid is 321.5 and the offset is +1.
        for (int r = 0; r < o.height; ++r) {
          for (int x = 300; x < 342; ++x) {
            const double dark = 255.0 - (o.pixels[static_cast<std::size_t>(r) * o.width + x] & 0xFF);
            weight += dark;
            sum += dark * x;
          }
        }
        // With no darkness found, 99 is reported in place of an offset.
        const double offset = weight > 0.0 ? sum / weight - 320.5 : 99.0;
        // Keeps the signed offset with the largest magnitude, so the direction of the worst error
        // is preserved.
        if (std::abs(offset) > std::abs(worstOffset)) worstOffset = offset;
        const std::string rows = std::string("rows_min_") + c.name, aligned = std::string("aligned_") + c.name;
        // A counter is set directly the first time it is seen, because operator[] would create it
        // at 0 and the minimum would then stay stuck at 0. Later offsets keep the smallest row
        // count and alignment flag for each case.
        const bool first = !state.counters.count(rows);
        state.counters[rows] = first ? o.height : std::min<double>(state.counters[rows], o.height);
        state.counters[aligned] = first ? o.aligned : std::min<double>(state.counters[aligned], o.aligned);
      }
    }
    state.counters["worst_column_offset_px"] = worstOffset;
  }
}
// One iteration, since the figures measure quality and not time.
BENCHMARK(BM_HfFaxAlignment)->Iterations(1)->Unit(benchmark::kMillisecond);

// PSNR of the decoded card and the rows it lies off by: clean, noisy (20 and 10 dB SNR in
// 3 kHz), resampled ±0.5 %, and with 30 % of its sync pulses lost.
void BM_SstvQuality(benchmark::State& state, SstvModeId id) {
  const auto& m = SstvMode::of(id);
  const auto card = velkor::testing::makeTestCard(m.linePixels, m.imageLines);
  velkor::data::sstv::SstvEncoder enc(RATE);
  auto audio = enc.encode(velkor::data::sstv::SstvPixelImageSource(m.linePixels, m.imageLines, card), m, 0.0, true);
  // Halves the amplitude of the clean signal that every impairment below starts from.
  for (float& v : audio) v *= 0.5f;
  const auto psnrOf = [&](const std::vector<float>& a, double* slant, int* offset) {
    velkor::data::sstv::SstvDecoder dec(RATE, 0.0, true);
    const auto o = dec.decode(a, nullptr);
    const auto* s = std::get_if<velkor::data::sstv::SstvDecoder::Success>(&o);
    // A failed decode scores 0 dB; slant and offset are only written when their pointers are
    // given.
    if (!s) return 0.0;
    if (slant) *slant = s->result.slantRatio;
    // At least one row is compared even when no lines were decoded.
    const int rows = std::max(1, s->result.decodedLines);
    if (offset) *offset = velkor::testing::rowOffset(s->result.pixels, card, m.linePixels, rows);
    return velkor::testing::psnr(s->result.pixels, card, m.linePixels, rows);
  };
  for (auto _ : state) {
    state.counters["psnr_clean_db"] = psnrOf(audio, nullptr, nullptr);
    // Each impairment works on a copy, so every case starts from the same clean audio.
    auto noisy = audio;
    velkor::testing::addNoise(noisy, 20.0, RATE);
    state.counters["psnr_20db_db"] = psnrOf(noisy, nullptr, nullptr);
    auto weak = audio;
    velkor::testing::addNoise(weak, 10.0, RATE);
    // 99 remains as the reported offset if the decode fails.
    int weakOffset = 99, lostOffset = 99;
    state.counters["psnr_10db_db"] = psnrOf(weak, nullptr, &weakOffset);
    state.counters["rows_off_10db"] = weakOffset;
    state.counters["psnr_lost30_db"] = psnrOf(velkor::testing::withoutPulses(audio, m, RATE), nullptr, &lostOffset);
    state.counters["rows_off_lost30"] = lostOffset;
    double slantUp = 0, slantDown = 0;
    // Resampling by 1.005 and 0.995 stands for the sender's clock running 0.5 % fast and 0.5 %
    // slow.
    state.counters["psnr_fast_db"] = psnrOf(velkor::testing::resampleLinear(audio, 1.005), &slantUp, nullptr);
    state.counters["psnr_slow_db"] = psnrOf(velkor::testing::resampleLinear(audio, 0.995), &slantDown, nullptr);
    state.counters["slant_fast"] = slantUp;
    state.counters["slant_slow"] = slantDown;
  }
}
// Every mode with 30 % of its sync pulses lost: the worst row offset and PSNR over the table.
void BM_SstvLostPulsesEveryMode(benchmark::State& state) {
  for (auto _ : state) {
    int worstOffset = 0;
    double worstPsnr = 99.0;
    // Each pass encodes and decodes every mode in the table, so the single iteration is long.
    for (const auto& m : SstvMode::entries()) {
      auto card = velkor::testing::makeTestCard(m.linePixels, m.imageLines);
      velkor::data::sstv::SstvEncoder enc(RATE);
      auto audio = enc.encode(velkor::data::sstv::SstvPixelImageSource(m.linePixels, m.imageLines, card), m, 0.0, true);
      for (float& v : audio) v *= 0.5f;
      if (m.isMonochrome()) {  // grey modes are judged against the card's luminance
        namespace SstvColor = velkor::data::sstv::SstvColor;
        // Multiplying the luminance by 0x010101 copies it into all three colour bytes: 0x80
        // becomes 0x808080.
        for (auto& c : card)
          c = SstvColor::rgbToY(SstvColor::redOf(c), SstvColor::greenOf(c), SstvColor::blueOf(c)) * 0x010101;
      }
      velkor::data::sstv::SstvDecoder dec(RATE, 0.0, true);
      const auto o = dec.decode(velkor::testing::withoutPulses(audio, m, RATE), nullptr);
      const auto* s = std::get_if<velkor::data::sstv::SstvDecoder::Success>(&o);
      // A failed decode forces the worst PSNR to 0 and adds nothing to the worst offset.
      if (!s) {
        worstPsnr = 0.0;
        continue;
      }
      const int rows = std::max(1, s->result.decodedLines);
      const int offset = velkor::testing::rowOffset(s->result.pixels, card, m.linePixels, rows);
      if (std::abs(offset) > std::abs(worstOffset)) worstOffset = offset;
      worstPsnr = std::min(worstPsnr, velkor::testing::psnr(s->result.pixels, card, m.linePixels, rows));
    }
    state.counters["worst_rows_off"] = worstOffset;
    state.counters["worst_psnr_db"] = worstPsnr;
  }
}
// One iteration; the counters carry the result.
BENCHMARK(BM_SstvLostPulsesEveryMode)->Iterations(1)->Unit(benchmark::kMillisecond);

// Quality runs for four modes, each run once.
BENCHMARK_CAPTURE(BM_SstvQuality, Martin1, SstvModeId::MARTIN_1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SstvQuality, Scottie1, SstvModeId::SCOTTIE_1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SstvQuality, Robot36, SstvModeId::ROBOT_36)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SstvQuality, PD120, SstvModeId::PD_120)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
