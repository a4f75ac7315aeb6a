#include "core/data/sstv/sstv_decoder.h"

#include <gtest/gtest.h>

#include "core/data/sstv/sstv_color.h"
#include "core/data/sstv/sstv_demodulator.h"
#include "core/data/sstv/sstv_encoder.h"
#include "tests/core/data/sstv/test_card.h"

using namespace velkor::data::sstv;
using velkor::testing::makeTestCard;
using velkor::testing::psnr;

namespace {

constexpr int RATE = 48000;

struct Encoded {
  std::vector<std::int32_t> card;
  std::vector<float> audio;
};

// A picture sent at half scale.
std::vector<float> encodePicture(const SstvMode& m, const std::vector<std::int32_t>& picture, double offset = 0.0,
                                 bool vis = true) {
  SstvEncoder enc(RATE);
  auto audio = enc.encode(SstvPixelImageSource(m.linePixels, m.imageLines, picture), m, offset, vis);
  for (float& v : audio) v *= 0.5f;
  return audio;
}

Encoded encodeCard(const SstvMode& m, double offset = 0.0, bool vis = true) {
  Encoded e{makeTestCard(m.linePixels, m.imageLines), {}};
  e.audio = encodePicture(m, e.card, offset, vis);
  return e;
}

std::vector<std::int32_t> greyOf(const std::vector<std::int32_t>& card) {
  std::vector<std::int32_t> g(card.size());
  for (std::size_t i = 0; i < card.size(); ++i) {
    const int c = card[i];
    g[i] = SstvColor::rgbToY(SstvColor::redOf(c), SstvColor::greenOf(c), SstvColor::blueOf(c)) * 0x010101;
  }
  return g;
}

SstvDecoder::Result success(const SstvDecoder::Outcome& o) {
  if (const auto* f = std::get_if<SstvDecoder::Failure>(&o)) {
    ADD_FAILURE() << f->reason;
    return {};
  }
  return std::get<SstvDecoder::Success>(o).result;
}

std::string failure(const SstvDecoder::Outcome& o) {
  const auto* f = std::get_if<SstvDecoder::Failure>(&o);
  return f ? f->reason : "(success)";
}

// A picture sent with its header, with white noise at the given SNR.
SstvDecoder::Result decodeNoisy(const SstvMode& m, const std::vector<std::int32_t>& picture, double snrDb) {
  auto audio = encodePicture(m, picture);
  velkor::testing::addNoise(audio, snrDb, RATE);
  return success(SstvDecoder(RATE, 0.0, true).decode(audio, nullptr));
}

}  // namespace

// Full round trips of the faster modes; the slow ones are measured in the benchmarks.
TEST(SstvDecoder, RoundTripsKeepTheTestCard) {
  struct Row {
    SstvModeId id;
    double minPsnr;
  };
  const Row rows[] = {{SstvModeId::ROBOT_8_BW, 24}, {SstvModeId::ROBOT_12_BW, 24}, {SstvModeId::ROBOT_24, 26},
                      {SstvModeId::ROBOT_36, 22},   {SstvModeId::MARTIN_2, 22},    {SstvModeId::SCOTTIE_2, 24},
                      {SstvModeId::PD_50, 24}};
  for (const auto& r : rows) {
    const auto& m = SstvMode::of(r.id);
    const auto e = encodeCard(m);
    SstvDecoder dec(RATE, 0.0, true);
    const auto res = success(dec.decode(e.audio, nullptr));
    ASSERT_EQ(res.mode, &m);
    EXPECT_EQ(res.width, m.linePixels);
    EXPECT_EQ(res.height, m.imageLines);
    EXPECT_EQ(res.decodedLines, m.imageLines) << m.enumName;
    EXPECT_NEAR(res.slantRatio, 1.0, 1e-4);
    EXPECT_NEAR(res.hedrShiftHz, 0.0, 2.0);
    const auto& want = m.isMonochrome() ? greyOf(e.card) : e.card;
    const double q = psnr(res.pixels, want, m.linePixels, m.imageLines);
    RecordProperty(m.enumName, std::to_string(q));
    EXPECT_GE(q, r.minPsnr) << m.enumName;
  }
}

// Shifted tones, clipped audio, noise and a sender clock 0.5 % off still decode.
TEST(SstvDecoder, ImpairedRecordings) {
  const auto& m = SstvMode::of(SstvModeId::ROBOT_24);
  const auto clean = encodeCard(m);

  const auto shifted = encodeCard(m, 60.0);
  auto res = success(SstvDecoder(RATE, 0.0, true).decode(shifted.audio, nullptr));
  EXPECT_NEAR(res.hedrShiftHz, 60.0, 3.0);
  EXPECT_GE(psnr(res.pixels, clean.card, m.linePixels, m.imageLines), 25.0);

  auto clipped = clean.audio;
  for (float& v : clipped) v = std::clamp(v * 8.0f, -1.0f, 1.0f);
  res = success(SstvDecoder(RATE, 0.0, true).decode(clipped, nullptr));
  EXPECT_GE(psnr(res.pixels, clean.card, m.linePixels, m.imageLines), 25.0);

  auto noisy = clean.audio;
  velkor::testing::addNoise(noisy, 20.0, RATE);
  res = success(SstvDecoder(RATE, 0.0, true).decode(noisy, nullptr));
  EXPECT_GE(psnr(res.pixels, clean.card, m.linePixels, m.imageLines), 22.0);

  for (double ratio : {1.005, 0.995}) {
    const auto slanted = velkor::testing::resampleLinear(clean.audio, ratio);
    res = success(SstvDecoder(RATE, 0.0, true).decode(slanted, nullptr));
    EXPECT_NEAR(res.slantRatio, ratio, 5e-4);
    EXPECT_GE(psnr(res.pixels, clean.card, m.linePixels, std::min(res.decodedLines, m.imageLines - 1)), 24.0);
  }
}

// A clean recording (read on the header's leader) is demodulated on a band as wide as its
// pixel rate needs, so fine strokes and colour edges stay sharp. Figures with the
// fixed 1200 Hz low-pass in the comments.
TEST(SstvDecoder, CleanRecordingsKeepFineDetail) {
  struct Row {
    SstvModeId id;
    double minPsnr;
  };
  const Row rows[] = {{SstvModeId::ROBOT_36, 30.8},   // 23.8
                      {SstvModeId::MARTIN_2, 32.8},   // 23.7
                      {SstvModeId::SCOTTIE_2, 44.5},  // 26.1
                      {SstvModeId::PD_50, 33.2}};     // 26.0
  for (const auto& r : rows) {
    const auto& m = SstvMode::of(r.id);
    const auto e = encodeCard(m);
    const auto res = success(SstvDecoder(RATE, 0.0, true).decode(e.audio, nullptr));
    EXPECT_GE(psnr(res.pixels, e.card, m.linePixels, m.imageLines), r.minPsnr) << m.enumName;
  }
}

// Martin's short sync pulses fall apart in noise and are found on the smoothed track; their
// timing must not follow the picture's content, or whole bands of lines shift sideways.
TEST(SstvDecoder, NoisyMartinKeepsItsLinesAligned) {
  const auto& m = SstvMode::of(SstvModeId::MARTIN_2);
  auto e = encodeCard(m);
  velkor::testing::addNoise(e.audio, 20.0, RATE);
  const auto res = success(SstvDecoder(RATE, 0.0, true).decode(e.audio, nullptr));
  EXPECT_EQ(res.decodedLines, m.imageLines);
  EXPECT_GE(psnr(res.pixels, e.card, m.linePixels, m.imageLines), 20.5);  // 16.6 when the edges followed content
}

// How far (pixels) the dark 4-pixel bar in the middle of a white card lies right of where
// it was sent, over every decoded row.
double barOffset(const SstvDecoder::Result& r) {
  const int mid = r.width / 2, reach = 12;
  double weight = 0.0, sum = 0.0;
  for (int y = 0; y < r.decodedLines; ++y) {
    for (int x = mid - reach; x < mid + reach; ++x) {
      const double dark = 255.0 - SstvColor::greenOf(r.pixels[static_cast<std::size_t>(y) * r.width + x]);
      weight += dark;
      sum += dark * x;
    }
  }
  return weight > 0.0 ? sum / weight - (mid - 0.5) : 99.0;  // the bar covers mid − 2 … mid + 1
}

// On a weak signal each sync edge is read early more often than late; the rows must still
// start where the sender put them (the test card's text slid 1.6 pixels in Robot 36 at
// 10 dB), and the pixels' noise is held down by a video low-pass that narrows with the
// signal.
TEST(SstvDecoder, WeakSignalsKeepColumnsInPlace) {
  for (const auto id : {SstvModeId::ROBOT_36, SstvModeId::MARTIN_1, SstvModeId::PD_50}) {
    const auto& m = SstvMode::of(id);
    std::vector<std::int32_t> card(static_cast<std::size_t>(m.linePixels) * m.imageLines, 0xFFFFFF);
    for (int y = 0; y < m.imageLines; ++y) {
      for (int x = m.linePixels / 2 - 2; x < m.linePixels / 2 + 2; ++x)
        card[static_cast<std::size_t>(y) * m.linePixels + x] = 0;
    }
    const auto res = decodeNoisy(m, card, 10.0);
    EXPECT_EQ(res.decodedLines, m.imageLines) << m.enumName;
    EXPECT_NEAR(barOffset(res), 0.0, 0.5) << m.enumName;
  }
  const auto& robot = SstvMode::of(SstvModeId::ROBOT_36);
  auto e = encodeCard(robot);
  velkor::testing::addNoise(e.audio, 10.0, RATE);
  const auto res = success(SstvDecoder(RATE, 0.0, true).decode(e.audio, nullptr));
  EXPECT_GE(psnr(res.pixels, e.card, robot.linePixels, robot.imageLines), 16.5);  // 13.1 before
}

// A weak recording's rows are smoothed with their neighbours where those differ only by
// noise: flat grey loses noise while single dark and light rows keep their level (a plain
// average over three rows would pull them a third of the way to grey; half the rows here
// border such a line, which must not be taken for noise).
TEST(SstvDecoder, WeakRecordingsLoseNoiseNotThinRows) {
  for (const auto id : {SstvModeId::ROBOT_36, SstvModeId::PD_50}) {
    const auto& m = SstvMode::of(id);
    const auto levelOfRow = [](int y) { return y % 8 == 3 ? 0 : y % 8 == 6 ? 255 : 128; };
    std::vector<std::int32_t> card(static_cast<std::size_t>(m.linePixels) * m.imageLines);
    for (int y = 0; y < m.imageLines; ++y) {
      std::fill_n(card.begin() + static_cast<std::ptrdiff_t>(y) * m.linePixels, m.linePixels, levelOfRow(y) * 0x010101);
    }
    const auto res = decodeNoisy(m, card, 20.0);
    ASSERT_EQ(res.decodedLines, m.imageLines) << m.enumName;
    double worstRow = 0.0, flatSquares = 0.0;
    int flatCount = 0;
    for (int y = 8; y + 8 < m.imageLines; ++y) {
      double sum = 0.0;
      for (int x = 8; x < m.linePixels - 8; ++x) {
        const int g = SstvColor::greenOf(res.pixels[static_cast<std::size_t>(y) * m.linePixels + x]);
        sum += g;
        if (y % 8 == 0) {
          flatSquares += (g - 128.0) * (g - 128.0);
          ++flatCount;
        }
      }
      worstRow = std::max(worstRow, std::abs(sum / (m.linePixels - 16) - levelOfRow(y)));
    }
    EXPECT_LT(worstRow, 15.0) << m.enumName;                            // 7 without the smoothing
    EXPECT_LT(std::sqrt(flatSquares / flatCount), 12.0) << m.enumName;  // 13–14 without
  }
}

TEST(SstvDecoder, FailuresCarryTheirMessages) {
  SstvDecoder dec(RATE, 0.0, true);
  EXPECT_EQ(failure(dec.decode(std::vector<float>(23999, 0.0f), nullptr)), "音频过短（需至少 0.5 秒）");
  EXPECT_EQ(failure(dec.decode(std::vector<float>(24000, 0.0f), nullptr)), "未识别到 VIS 头，请手动选择模式");
  EXPECT_EQ(failure(dec.decode(std::vector<float>(RATE * 2, 0.0f), &SstvMode::of(SstvModeId::MARTIN_1))),
            "未检测到足够的行同步脉冲，请检查音频质量");
  // A valid header with a code outside the table (5 and 42).
  SstvEncoder enc(RATE);
  for (const auto& [code, text] : {std::pair{5, "0x5"}, std::pair{42, "0x2A"}}) {
    auto s = enc.encodeVis(code, 0.0);
    s.resize(s.size() + RATE / 2, 0.0f);
    EXPECT_EQ(failure(dec.decode(s, nullptr)), std::string("该 VIS 码未收录，暂不支持解码（") + text + "）");
  }
  // A picture whose every line lies before the readable audio is a failure, not an empty success.
  const auto e = encodeCard(SstvMode::of(SstvModeId::ROBOT_8_BW));
  EXPECT_EQ(failure(SstvDecoder(RATE, -1.0e9, true).decode(e.audio, nullptr)), "没有解出任何图像行，请检查音频质量");
}

// Scottie: the sync sits mid-line, so its place in the line must follow the sender's clock.
TEST(SstvDecoder, SlantedScottie) {
  const auto& m = SstvMode::of(SstvModeId::SCOTTIE_2);
  const auto e = encodeCard(m);
  const auto res =
      success(SstvDecoder(RATE, 0.0, true).decode(velkor::testing::resampleLinear(e.audio, 1.005), nullptr));
  EXPECT_NEAR(res.slantRatio, 1.005, 5e-4);
  EXPECT_GE(psnr(res.pixels, e.card, m.linePixels, m.imageLines), 24.0);
}

// A Scottie recording that starts just before a sync pulse: line 0 has lost its green and
// blue scans and is skipped; the rest of the picture still decodes.
TEST(SstvDecoder, ScottieRecordingStartingBeforeASyncPulse) {
  const auto& m = SstvMode::of(SstvModeId::SCOTTIE_2);
  const auto e = encodeCard(m, 0.0, false);
  const auto cut = static_cast<std::size_t>((m.syncOffsetSeconds() - 0.02) * RATE);
  const std::vector<float> audio(e.audio.begin() + static_cast<std::ptrdiff_t>(cut), e.audio.end());
  const auto res = success(SstvDecoder(RATE, 0.0, true).decode(audio, &m));
  EXPECT_EQ(res.decodedLines, m.imageLines - 1);
  const std::vector<std::int32_t> decoded(res.pixels.begin() + m.linePixels, res.pixels.end());
  const std::vector<std::int32_t> want(e.card.begin() + m.linePixels, e.card.end());
  EXPECT_GE(psnr(decoded, want, m.linePixels, m.imageLines - 1), 24.0);
  for (int x = 0; x < m.linePixels; ++x) ASSERT_EQ(res.pixels[x], 0);  // row 0 stays black
}

// A PD picture cut after 100 radio lines reports 200 rows and leaves the rest black; a
// forced mode decodes without the header.
TEST(SstvDecoder, TruncatedAndForcedDecodes) {
  const auto& m = SstvMode::of(SstvModeId::PD_50);
  const auto e = encodeCard(m);
  const auto keep = static_cast<std::size_t>((0.91 + m.lineSeconds * 100 + 0.01) * RATE);
  const std::vector<float> cut(e.audio.begin(), e.audio.begin() + static_cast<std::ptrdiff_t>(keep));
  const auto res = success(SstvDecoder(RATE, 0.0, true).decode(cut, nullptr));
  EXPECT_EQ(res.decodedLines, 200);
  for (std::size_t i = 200u * m.linePixels; i < res.pixels.size(); ++i) ASSERT_EQ(res.pixels[i], 0);

  const auto noHeader = encodeCard(m, 0.0, false);
  const auto forced = success(SstvDecoder(RATE, 0.0, true).decode(noHeader.audio, &m));
  EXPECT_GE(forced.decodedLines, m.imageLines - 2);
  // The header naming another mode only lends its offset and end.
  const auto other = success(SstvDecoder(RATE, 0.0, true).decode(e.audio, &m));
  EXPECT_EQ(other.mode, &m);
}

TEST(SstvDecoder, LevelsAndTheUnfilteredPath) {
  EXPECT_EQ(SstvDecoder::levelOf(1900.0, 0.0), 128);
  EXPECT_EQ(SstvDecoder::levelOf(1500.0, 0.0), 0);
  EXPECT_EQ(SstvDecoder::levelOf(2350.0, 0.0), 255);
  EXPECT_EQ(SstvDecoder::levelOf(1550.0, 50.0), 0);
  EXPECT_EQ(SstvDecoder::levelOf(NAN, 0.0), 0);
  const std::vector<float> t = {1500, 1900, NAN, 2300};
  SstvDecoder dec(RATE, 0.0, false);
  EXPECT_EQ(dec.sampleLevel(t, 1.0, 1.0, 0.0), 64);  // mean of 1500 and 1900 over [0, 2)
  EXPECT_EQ(dec.sampleLevel(t, 2.5, 1.0, 0.0), 0);   // a NaN mean reads as black
  // The unfiltered path decodes a clean recording too.
  const auto& m = SstvMode::of(SstvModeId::ROBOT_8_BW);
  const auto e = encodeCard(m);
  const auto res = success(dec.decode(e.audio, nullptr));
  EXPECT_GE(psnr(res.pixels, greyOf(e.card), m.linePixels, m.imageLines), 24.0);
}

// Non-finite values in the track repeat the last finite one in the filtered path.
TEST(SstvDecoder, NonFiniteTrackValuesStillDecode) {
  const auto& m = SstvMode::of(SstvModeId::ROBOT_8_BW);
  const auto e = encodeCard(m);
  SstvDemodulator demod(RATE, 1900.0, 1200.0, 9);
  auto track = demod.process(e.audio);
  for (std::size_t i = 60000; i < track.size(); i += 997) track[i] = NAN;
  const auto res = success(SstvDecoder(RATE, 0.0, true).decodeFromFrequencies(track, m, 0.0, 43680, 265));
  EXPECT_EQ(res.decodedLines, m.imageLines);
  EXPECT_GE(psnr(res.pixels, greyOf(e.card), m.linePixels, m.imageLines), 21.0);
}

// The black-and-white Robot modes have the shortest sync pulses (7 ms): with 30 % of them
// lost in noise bursts or sent as black, every row still lands where it was sent.
TEST(SstvDecoder, MonochromeRobotWithLostPulsesKeepsItsRows) {
  for (SstvModeId id : {SstvModeId::ROBOT_12_BW, SstvModeId::ROBOT_8_BW}) {
    const auto& m = SstvMode::of(id);
    const auto e = encodeCard(m);
    const auto grey = greyOf(e.card);
    for (unsigned seed : {3u, 7u, 11u}) {
      for (bool asBlack : {false, true}) {
        const auto res = success(SstvDecoder(RATE, 0.0, true)
                                     .decode(velkor::testing::withoutPulses(e.audio, m, RATE, seed, asBlack), nullptr));
        EXPECT_EQ(velkor::testing::rowOffset(res.pixels, grey, m.linePixels, std::max(1, res.decodedLines)), 0)
            << m.enumName << " seed " << seed << (asBlack ? " black" : " noise");
      }
    }
  }
}
