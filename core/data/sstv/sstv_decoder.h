#pragma once
// Turns a mono SSTV recording into an RGB picture: the mode given or named by the VIS
// header, the audio demodulated into a frequency track, the line timing fitted to the sync
// pulses (slant included), then every colour scan of every radio line measured at each
// pixel and rebuilt by the mode's channel layout. Content of a recording never throws:
// every failure is an Outcome with a Chinese reason.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/data/sstv/sstv_mode.h"
#include "core/data/sstv/sstv_sync.h"
#include "core/data/sstv/sstv_vis_detector.h"

namespace velkor::data::sstv {

class SstvDecoder {
 public:
  static constexpr double WINDOW_FRACTION = 0.3;     // half-width of an averaging window, in pixels
  static constexpr double PARITY_MARGIN_HZ = 200.0;  // how much nearer one parity tone must be
  static constexpr int MIN_SYNC_PULSES_FOR_SHIFT = 8;
  static constexpr int LINE_OFFSET_MEDIAN_HALF = 2;         // neighbours on each side a line's start follows
  static constexpr double LEADER_MARGIN_SECONDS = 0.02;     // skipped at the start of the VIS leader
  static constexpr double LEADER_QUALITY_SECONDS = 0.25;    // of the leader the quality is read on
  static constexpr double MAX_HARMONIC_RATIO = 1.0e-4;      // third harmonic's power allowed for the wide low-pass
  static constexpr double FOLD_MIN_PORCH_SECONDS = 0.0005;  // a porch long enough to time the sync's end on
  static constexpr int FOLD_MIN_LINES = 16;                 // lines the folded sync needs
  static constexpr double FOLD_MIN_STEP_HZ = 150.0;         // from the folded sync up to the porch
  // Weak signals: the leader's quality figure lies this far above the SNR in 3 kHz; the
  // video low-pass of the pixels is at the given cutoff at 10 dB SNR and opens tenfold per
  // the given number of dB.
  static constexpr double QUALITY_ABOVE_SNR_DB = 24.75;
  static constexpr double LUMA_CUTOFF_AT_10DB_HZ = 700.0;
  static constexpr double LUMA_CUTOFF_DB_PER_DECADE = 30.0;
  static constexpr double CHROMA_CUTOFF_AT_10DB_HZ = 400.0;
  static constexpr double CHROMA_CUTOFF_DB_PER_DECADE = 40.0;
  static constexpr double MAX_VIDEO_CUTOFF_FRACTION = 0.45;  // of the sample rate

  struct Result {
    const SstvMode* mode = nullptr;
    int width = 0;
    int height = 0;
    std::vector<std::int32_t> pixels;  // rows not decoded stay black
    double hedrShiftHz = 0.0;
    double slantRatio = 0.0;
    int syncPulseCount = 0;
    int decodedLines = 0;  // image rows written
    bool operator==(const Result&) const = default;
  };
  struct Success {
    Result result;
    bool operator==(const Success&) const = default;
  };
  struct Failure {
    std::string reason;
    bool operator==(const Failure&) const = default;
  };
  using Outcome = std::variant<Success, Failure>;

  // What became of one radio line.
  enum class LineStatus { DECODED, NOT_YET_READABLE, END_OF_AUDIO };

  SstvDecoder(int sampleRate, double groupDelaySamples, bool pixelNyquistFilter)
      : sampleRate_(sampleRate), groupDelaySamples_(groupDelaySamples), pixelNyquistFilter_(pixelNyquistFilter) {}

  // forcedMode nullptr: the VIS header chooses the mode.
  Outcome decode(std::span<const float> audio, const SstvMode* forcedMode);
  // Everything after demodulation; the sync search starts at the larger sample number and
  // nothing before validFromSample is read. lineZeroSample, when known (the end of the VIS
  // header), is where line 0 begins: the sync pulses then number the lines from there, and
  // pulses lost at the start of the picture move no row.
  Outcome decodeFromFrequencies(std::span<const float> freqs, const SstvMode& mode, double hedrShiftHz,
                                int searchFromSample, int validFromSample,
                                std::optional<double> lineZeroSample = std::nullopt);
  // Measures one radio line and writes its rows; nothing is written unless DECODED.
  LineStatus decodeRadioLine(std::span<const float> freqs, const SstvSync::SyncFit& fit, const SstvMode& mode, int line,
                             double hedrShiftHz, std::vector<std::int32_t>& pixels, int validFrom,
                             double effectiveRate);
  // Level 0..255 of one pixel from the raw track around centerSample.
  int sampleLevel(std::span<const float> freqs, double centerSample, double pixelSamples, double hedrShiftHz) const;
  void resetFrameState();

  // Level of a mean frequency: 1500 Hz + shift is 0, 2300 Hz + shift is 255.
  static int levelOf(double meanHz, double hedrShiftHz);

 private:
  void measureScan(std::span<const float> freqs, double scanStart, double ps, int pixels, double hedrShiftHz,
                   std::vector<int>& levels, bool chroma);
  void chooseVideoCutoffs(std::span<const float> audio, const std::optional<SstvVisDetector::Result>& header);
  std::optional<std::span<const float>> leaderOf(std::span<const float> audio,
                                                 const std::optional<SstvVisDetector::Result>& header) const;
  void videoLowpass(float* x, int n, double cutoffHz) const;
  struct DemodBand {
    double centreHz;
    double cutoffHz;
    bool clean;  // the wide band of a clean recording
  };
  DemodBand demodBand(std::span<const float> audio, const std::optional<SstvVisDetector::Result>& header,
                      const SstvMode& mode) const;
  static void smoothRows(std::vector<std::int32_t>& pixels, int width, int height);
  void smoothLineOffsets(const SstvSync::SyncFit& fit, const SstvMode& mode, double effectiveRate);
  void alignToFoldedSync(std::span<const float> freqs, const SstvSync::SyncFit& fit, const SstvMode& mode,
                         double effectiveRate, int validFrom);
  bool lineIsEven(std::span<const float> freqs, const SstvMode& mode, int line, double lineStart, double effectiveRate,
                  double hedrShiftHz);
  // +1 when the line's parity marker reads even, −1 odd, 0 when it cannot tell.
  int markerVote(std::span<const float> freqs, const SstvMode& mode, double lineStart, double effectiveRate,
                 double hedrShiftHz) const;
  double radioLineStart(const SstvSync::SyncFit& fit, const SstvMode& mode, int line, double effectiveRate) const;

  int sampleRate_;
  double groupDelaySamples_;
  bool pixelNyquistFilter_;
  std::vector<int> crRow_;
  std::vector<int> cbRow_;
  bool lastLineEven_ = true;
  std::vector<float> filterScratch_;
  std::vector<double> means_;        // a scan's mean frequencies, before the sharpening
  double sharpenSamples_ = 0.0;      // 0: measured levels stay as they are
  double sharpenThresholdHz_ = 0.0;  // smaller steps are not sharpened
  bool averageChroma_ = false;       // a weak recording: colour differences over three pixels
  double lumaCutoffHz_ = 0.0;        // video low-pass of a weak recording; 0: none
  double chromaCutoffHz_ = 0.0;
  std::vector<double> lineOffsets_;  // per radio line: start minus the fitted start
  // Robot 36: the luminance of the last even line, whose row is drawn again once the odd
  // line of its pair brings the pair's B−Y.
  std::vector<int> pendingY_;
  int pendingLine_ = -1;
  // Whether even radio lines carry even markers (0) or odd ones (1), by the vote of all
  // markers of the picture; unset, each line follows its own marker.
  std::optional<int> parityPhase_;
};

std::string toString(const SstvDecoder::Result& r);

}  // namespace velkor::data::sstv
