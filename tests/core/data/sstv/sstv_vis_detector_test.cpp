/*
 * Tests the VIS header detector and its FFT on synthetic headers, then on the encoder's own.
 * header() builds a phase-continuous tone sequence with a chosen code, parity bit and frequency
 * offset. The tests check the decoded code, mode, shift and end sample, and the parity and
 * unknown-code rules. They also check that short input and noise yield nothing, that block-wise
 * feeding matches whole-buffer feeding, and that a reset restarts sample counting.
 */
#include "core/data/sstv/sstv_vis_detector.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/data/sstv/sstv_encoder.h"

using namespace velkor::data::sstv;

namespace {

constexpr int RATE = 48000;

// Carries the phase across calls so tone changes have no discontinuity. The length is rounded to
// whole samples, e.g. 0.03 s gives 1440.
void appendTone(std::vector<float>& s, double hz, double seconds, double& phase) {
  const int n = static_cast<int>(std::lround(seconds * RATE));
  for (int i = 0; i < n; ++i) {
    s.push_back(static_cast<float>(0.7 * std::sin(phase)));
    phase += 2 * std::numbers::pi * hz / RATE;
  }
}

// A header with an explicit parity bit, after `leadSeconds` of silence, then 0.3 s of 1500 Hz.
std::vector<float> header(int code, int parityBit, double offset = 0.0, double leadSeconds = 0.2) {
  // Leader 300 ms at 1900 Hz, 10 ms break at 1200 Hz, leader again, a 30 ms start bit, seven data
  // bits least significant first (1100 Hz for 1, 1300 Hz for 0), the parity bit and a stop bit.
  // The header totals 0.91 s, and every tone moves by offset.
  std::vector<float> s(static_cast<std::size_t>(leadSeconds * RATE), 0.0f);
  double ph = 0;
  appendTone(s, 1900 + offset, 0.3, ph);
  appendTone(s, 1200 + offset, 0.01, ph);
  appendTone(s, 1900 + offset, 0.3, ph);
  appendTone(s, 1200 + offset, 0.03, ph);
  for (int b = 0; b < 7; ++b) appendTone(s, ((code >> b) & 1 ? 1100 : 1300) + offset, 0.03, ph);
  appendTone(s, (parityBit ? 1100 : 1300) + offset, 0.03, ph);
  appendTone(s, 1200 + offset, 0.03, ph);
  appendTone(s, 1500 + offset, 0.3, ph);
  return s;
}

// XOR of the seven bits, 1 when an odd number are set. 95 has six set bits, giving 0; 8 has one,
// giving 1.
int evenParity(int code) {
  int p = 0;
  for (int b = 0; b < 7; ++b) p ^= (code >> b) & 1;
  return p;
}

}  // namespace

TEST(SstvFft, ImpulseCosineAndSizes) {
  // An impulse at index 0 yields exactly 1 in every bin, so the forward transform applies no
  // scaling. A cosine at bin 5 yields N/2 = 1024 in bins 5 and 2043 (N − 5).
  SstvFft fft(2048);
  std::vector<float> re(2048, 0.0f), im(2048, 0.0f);
  re[0] = 1.0f;
  fft.forward(re.data(), im.data());
  for (int k = 0; k < 2048; ++k) {
    ASSERT_EQ(re[k], 1.0f);
    ASSERT_EQ(im[k], 0.0f);
  }
  for (int n = 0; n < 2048; ++n) {
    re[n] = static_cast<float>(std::cos(2 * std::numbers::pi * 5 * n / 2048));
    im[n] = 0.0f;
  }
  fft.forward(re.data(), im.data());
  EXPECT_NEAR(re[5], 1024.0, 0.01);
  EXPECT_NEAR(re[2043], 1024.0, 0.01);
  EXPECT_NEAR(re[100], 0.0, 0.01);
  // Non-powers of two, including 0 and 1, throw invalid_argument with the exact message ending in
  // the rejected size. nextPowerOfTwo rounds up and never returns less than 2.
  for (int bad : {0, 1, 1000}) {
    try {
      SstvFft f(bad);
      FAIL();
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), "FFT 长度必须是 2 的幂，实际为 " + std::to_string(bad));
    }
  }
  EXPECT_EQ(SstvFft::nextPowerOfTwo(0), 2);
  EXPECT_EQ(SstvFft::nextPowerOfTwo(3), 4);
  EXPECT_EQ(SstvFft::nextPowerOfTwo(2049), 4096);
}

TEST(SstvVisDetector, ReadsCodeShiftAndEnd) {
  struct Row {
    int code;
    double offset;
  };
  // Shifts of +100 and −60 Hz must be measured within 5 Hz. The header must end within 960 samples
  // (20 ms) of 1.11 × 48000 = 53280.
  for (const Row& r : {Row{95, 0.0}, Row{95, 100.0}, Row{8, -60.0}, Row{44, 0.0}}) {
    SstvVisDetector d(RATE);
    const auto res = d.process(header(r.code, evenParity(r.code), r.offset));
    ASSERT_TRUE(res.has_value()) << r.code << " " << r.offset;
    EXPECT_EQ(res->visCode, r.code);
    ASSERT_NE(res->mode, nullptr);
    EXPECT_EQ(res->mode->visCode, r.code);
    EXPECT_NEAR(res->hedrShiftHz, r.offset, 5.0);
    // The header ends 0.2 s + 0.91 s into the audio.
    EXPECT_NEAR(static_cast<double>(res->stopEndSample), 1.11 * RATE, 2.0 * 480);
  }
  // The encoder's own header, including Robot 12 B/W with its inverted parity.
  SstvEncoder enc(RATE);
  for (int code : {2, 6, 97}) {
    SstvVisDetector d(RATE);
    auto s = enc.encodeVis(code, 0.0);
    // Adds 0.1 s of silence after the encoded header so the audio extends past its stop bit.
    s.resize(s.size() + 4800, 0.0f);
    const auto res = d.process(s);
    ASSERT_TRUE(res.has_value()) << code;
    EXPECT_EQ(res->visCode, code);
  }
}

TEST(SstvVisDetector, ParityUnknownCodesAndShortAudio) {
  SstvVisDetector wrong(RATE);
  // A flipped parity bit is rejected, and so is code 6 with even parity. Code 5 has correct parity
  // but no table mode, so it decodes with a null mode.
  EXPECT_FALSE(wrong.process(header(95, 1 - evenParity(95))).has_value());
  SstvVisDetector code6Even(RATE);
  EXPECT_FALSE(code6Even.process(header(6, evenParity(6))).has_value());
  SstvVisDetector unknown(RATE);
  const auto res = unknown.process(header(5, evenParity(5)));
  ASSERT_TRUE(res.has_value());
  EXPECT_EQ(res->visCode, 5);
  EXPECT_EQ(res->mode, nullptr);
  SstvVisDetector tooShort(RATE);
  EXPECT_FALSE(tooShort.process(std::vector<float>(22079, 0.3f)).has_value());
  SstvVisDetector noise(RATE);
  std::vector<float> n(RATE * 3);
  unsigned x = 12345;
  for (float& v : n) {
    x = x * 1103515245u + 12345u;
    v = static_cast<float>((x >> 9) & 0xFFFF) / 32768.0f - 1.0f;
  }
  EXPECT_FALSE(noise.process(n).has_value());
}

// Block feeding, the frozen result, and reset counting from the next sample.
TEST(SstvVisDetector, BlocksGiveTheSameResultAndResetRestarts) {
  // Feeding in blocks of 1, 333, 4096 or 100000 samples must give the same result as one call,
  // stopEndSample included. Once found, the result is frozen, so later input returns it unchanged.
  auto audio = std::vector<float>(RATE * 4, 0.0f);  // long silence first: the buffer compacts
  const auto h = header(60, evenParity(60));
  audio.insert(audio.end(), h.begin(), h.end());
  SstvVisDetector whole(RATE);
  const auto want = whole.process(audio);
  ASSERT_TRUE(want.has_value());
  for (std::size_t block : {1u, 333u, 4096u, 100000u}) {
    SstvVisDetector d(RATE);
    std::optional<SstvVisDetector::Result> got;
    for (std::size_t i = 0; i < audio.size() && !got; i += block) {
      got = d.process(std::span<const float>(audio).subspan(i, std::min(block, audio.size() - i)));
    }
    EXPECT_EQ(got, want) << block;
    EXPECT_EQ(d.process(std::vector<float>(100, 0.0f)), want);
  }
  whole.reset();
  EXPECT_FALSE(whole.result().has_value());
  const auto again = whole.process(h);
  ASSERT_TRUE(again.has_value());
  // After reset the detector counts from its next sample, so the same header ends 4 s (192000
  // samples) earlier.
  EXPECT_EQ(again->stopEndSample, want->stopEndSample - RATE * 4);
}
