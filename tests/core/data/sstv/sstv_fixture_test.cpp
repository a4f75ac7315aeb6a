// Recordings made from the published SSTV and WEFAX timings by tools/gen_sstv_fixtures.py,
// not by our encoder, decoded as the app would (resampled to 48 000 Hz).
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/data/sstv/sstv_decoder.h"
#include "core/facade/hf_fax_bridge.h"
#include "core/shared/pcm16.h"
#include "tests/core/data/sstv/test_card.h"

using namespace velkor::data::sstv;

namespace {

constexpr int RATE = 48000;

std::vector<std::uint8_t> readFile(const std::string& name) {
  std::ifstream in(std::string(VELKOR_FIXTURES_DIR) + "/sstv/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An 8-bit mono WAV resampled to 48 000 Hz.
std::vector<float> readWav8(const std::string& name) {
  const auto f = readFile(name);
  std::size_t p = 12;
  int rate = 0;
  std::vector<float> s;
  while (p + 8 <= f.size()) {
    const std::uint32_t len =
        f[p + 4] | (f[p + 5] << 8) | (f[p + 6] << 16) | (static_cast<std::uint32_t>(f[p + 7]) << 24);
    const std::string id(f.begin() + static_cast<std::ptrdiff_t>(p), f.begin() + static_cast<std::ptrdiff_t>(p) + 4);
    if (id == "fmt ") rate = f[p + 12] | (f[p + 13] << 8) | (f[p + 14] << 16);
    if (id == "data") {
      for (std::size_t i = p + 8; i < std::min<std::size_t>(f.size(), p + 8 + len); ++i)
        s.push_back((f[i] - 128) / 128.0f);
    }
    p += 8 + len + (len & 1);
  }
  if (rate <= 0 || s.empty()) return {};
  return velkor::testing::resampleLinear(s, static_cast<double>(RATE) / rate);
}

struct Picture {
  int width = 0, height = 0;
  std::vector<std::int32_t> pixels;  // 0xRRGGBB, or grey for a PGM
};

// Binary PPM (P6) or PGM (P5) as the generator writes them.
Picture readPnm(const std::string& name) {
  const auto f = readFile(name);
  Picture p;
  std::size_t i = 0;
  const auto field = [&] {
    while (i < f.size() && (f[i] == ' ' || f[i] == '\n')) ++i;
    int v = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') v = v * 10 + (f[i++] - '0');
    return v;
  };
  const bool colour = f.size() > 2 && f[1] == '6';
  i = 2;
  p.width = field();
  p.height = field();
  field();
  ++i;
  for (int k = 0; k < p.width * p.height; ++k) {
    if (colour) {
      p.pixels.push_back((f[i] << 16) | (f[i + 1] << 8) | f[i + 2]);
      i += 3;
    } else {
      p.pixels.push_back(f[i++]);
    }
  }
  return p;
}

SstvDecoder::Result decode(const std::vector<float>& audio) {
  const auto o = SstvDecoder(RATE, 0.0, true).decode(audio, nullptr);
  if (const auto* f = std::get_if<SstvDecoder::Failure>(&o)) {
    ADD_FAILURE() << f->reason;
    return {};
  }
  return std::get<SstvDecoder::Success>(o).result;
}

int channelDiff(std::int32_t a, std::int32_t b) {
  int d = 0;
  for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(((a >> s) & 0xFF) - ((b >> s) & 0xFF)));
  return d;
}

}  // namespace

// Martin 1 at 10 dB SNR with 30 % of its sync pulses sent as black, the first line's among
// them: every row lands where it was sent (each row's grey on the left is its own).
TEST(SstvFixtures, WeakMartinWithLostPulsesKeepsItsRows) {
  const auto card = readPnm("martin1_10db_lost_pulses.ppm");
  const auto res = decode(readWav8("martin1_10db_lost_pulses.wav"));
  ASSERT_EQ(res.mode, &SstvMode::of(SstvModeId::MARTIN_1));
  ASSERT_EQ(res.decodedLines, card.height);
  for (int r = 0; r < card.height; ++r) {
    // The row within three of this one whose left-half grey is nearest to the decoded one.
    double sum = 0.0;
    for (int x = 10; x < 150; ++x) sum += res.pixels[static_cast<std::size_t>(r) * card.width + x] & 0xFF;
    const double grey = sum / 140.0;
    const auto distance = [&](int row) {
      return std::abs((card.pixels[static_cast<std::size_t>(row) * card.width] & 0xFF) - grey);
    };
    int nearest = r;
    for (int k = std::max(0, r - 3); k <= std::min(card.height - 1, r + 3); ++k) {
      if (distance(k) < distance(nearest)) nearest = k;
    }
    EXPECT_EQ(nearest, r) << "row " << r << ": grey " << grey;
  }
  EXPECT_GE(velkor::testing::psnr(res.pixels, card.pixels, card.width, card.height), 15.0);
}

// Robot 36 colour blocks whose colour changes every 8 rows: every row, the first of each
// block and row 0 included, has its block's colour.
TEST(SstvFixtures, RobotColourComesFromEachPairOfLines) {
  const auto card = readPnm("robot36_colour_blocks.ppm");
  const auto res = decode(readWav8("robot36_colour_blocks.wav"));
  ASSERT_EQ(res.mode, &SstvMode::of(SstvModeId::ROBOT_36));
  ASSERT_GE(res.decodedLines, card.height);  // the black after the picture makes rows too
  for (int r = 0; r < card.height; ++r) {
    for (int bx = 0; bx < 8; ++bx) {
      const auto i = static_cast<std::size_t>(r) * card.width + bx * 40 + 20;
      EXPECT_LE(channelDiff(res.pixels[i], card.pixels[i]), 16)
          << "row " << r << " block " << bx << std::hex << " got " << res.pixels[i] << " sent " << card.pixels[i];
    }
  }
}

// Faxes whose phasing lines carry a pulse straddling the line start, white on black or
// black on white, with the line grid 0.123, 0.31 or 0.377 s after the start signal, clean,
// at 20 dB SNR and drifting 1 Hz a second: the picture starts right after the phasing,
// has the sent rows only (the stop signal ends it) and its columns within a pixel of the
// sent ones.
TEST(SstvFixtures, FaxLineStartIsTheCentreOfThePhasingPulse) {
  const auto chart = readPnm("wefax_chart.pgm");
  for (const char* form : {"standard", "inverted"}) {
    for (const char* kind : {"clean", "20db", "drift"}) {
      const std::string name = std::string("wefax_") + form + "_" + kind + ".wav";
      SCOPED_TRACE(name);
      const auto audio = readWav8(name);
      const auto o = velkor::facade::HfFaxBridge::decodePcm(velkor::shared::floatsToPcm16(audio), false);
      ASSERT_TRUE(o.success) << o.error;
      EXPECT_EQ(o.height, chart.height);
      EXPECT_TRUE(o.aligned);
      EXPECT_EQ(o.shiftPixels, 0);
      for (int r = 0; r < std::min(o.height, chart.height); ++r) {
        for (int x = 2; x < 638; ++x) {
          // Every dark column of the sent row is dark within a pixel in the decoded one, and
          // every column two pixels or more from a dark one is light.
          const auto sent = [&](int c) { return chart.pixels[static_cast<std::size_t>(r) * chart.width + c]; };
          const auto got = [&](int c) { return o.pixels[static_cast<std::size_t>(r) * o.width + c] & 0xFF; };
          if (sent(x) == 0) {
            EXPECT_LE(std::min({got(x - 1), got(x), got(x + 1)}), 100) << "row " << r << " column " << x;
          } else if (sent(x - 2) && sent(x - 1) && sent(x + 1) && sent(x + 2)) {
            EXPECT_GE(got(x), 150) << "row " << r << " column " << x;
          }
        }
      }
    }
  }
}
