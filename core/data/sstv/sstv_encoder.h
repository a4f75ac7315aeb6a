#pragma once
// SSTV synthesis: an optional VIS header, then one radio line after another played from the
// mode's line events as phase-continuous pure tones (full scale ±1). The picture is scaled
// to the mode's size by nearest neighbour. Sample counts follow the running sum of tone
// durations, so rounding never accumulates along a transmission.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/data/sstv/sstv_mode.h"

namespace velkor::data::sstv {

class SstvImageSource {
 public:
  virtual ~SstvImageSource() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // 0xRRGGBB of column x, row y (row 0 at the top); only the low 24 bits count.
  virtual std::int32_t rgbAt(int x, int y) const = 0;
};

// A picture over a row-major pixel array; the array is borrowed and must outlive the source.
class SstvPixelImageSource final : public SstvImageSource {
 public:
  // Throws std::invalid_argument when the array holds fewer than width × height values.
  SstvPixelImageSource(int width, int height, std::span<const std::int32_t> pixels);
  int width() const override { return width_; }
  int height() const override { return height_; }
  std::int32_t rgbAt(int x, int y) const override { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

 private:
  int width_;
  int height_;
  std::span<const std::int32_t> pixels_;
};

class SstvEncoder {
 public:
  static constexpr double VIS_TOTAL_SECONDS = 0.91;

  explicit SstvEncoder(int sampleRate) : sampleRate_(sampleRate) {}

  // The whole transmission; freqOffsetHz is added to every tone.
  std::vector<float> encode(const SstvImageSource& source, const SstvMode& mode, double freqOffsetHz, bool includeVis);

  // Produces the same samples as encode, one chunk per call: the header (when included),
  // then one chunk per radio line; std::nullopt once done. Holds references to the encoder
  // and the source, which must outlive it; the encoder must not be used meanwhile.
  class ChunkSequence {
   public:
    std::optional<std::vector<float>> next();

   private:
    friend class SstvEncoder;
    ChunkSequence(SstvEncoder& encoder, const SstvImageSource& source, const SstvMode& mode, double offset,
                  bool includeVis)
        : encoder_(&encoder), source_(&source), mode_(&mode), offset_(offset), includeVis_(includeVis) {}
    SstvEncoder* encoder_;
    const SstvImageSource* source_;
    const SstvMode* mode_;
    double offset_;
    bool includeVis_;
    bool started_ = false;
    int nextLine_ = 0;
    double start_ = 0.0;
    std::vector<SstvLineEvent> events_;
  };
  ChunkSequence encodeChunks(const SstvImageSource& source, const SstvMode& mode, double freqOffsetHz, bool includeVis);

  // The 0.91 s header alone; only the low seven bits of the code are sent.
  std::vector<float> encodeVis(int visCode, double freqOffsetHz);

  std::int64_t estimateSampleCount(const SstvMode& mode, bool includeVis) const;

 private:
  class ScaledSource;
  void resetState();
  void writeTone(double hz, double seconds);
  void writeVis(int visCode, double offset);
  void writeRadioLine(const ScaledSource& src, const std::vector<SstvLineEvent>& events, int line, double offset);
  void writeLineWithFill(const ScaledSource& src, const SstvMode& mode, const std::vector<SstvLineEvent>& events,
                         int line, double start, double offset);

  int sampleRate_;
  double phaseRadians_ = 0.0;
  double elapsedSeconds_ = 0.0;
  std::int64_t writtenSamples_ = 0;
  std::vector<float> out_;
};

}  // namespace velkor::data::sstv
