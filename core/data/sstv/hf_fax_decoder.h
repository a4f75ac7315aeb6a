#pragma once
// HF weather fax (WEFAX, 120 lines per minute, IOC 576) from an instantaneous-frequency
// track: waits for the start signal, cuts the stream into 0.5 s lines, renders each line
// into 640 grey pixels (1500 Hz black to 2300 Hz white) and keeps a decaying column profile
// from which the picture's left edge is found.
//
// The start signal on the air is the picture carrier switched between black and white 300
// times a second (for about 5 s), not a 300 Hz audio tone: it is recognised as a run of
// 0.1 s blocks whose black/white alternation rate lies within the tolerance of 300 Hz,
// lasting at least startToneSeconds. Decoding begins where the alternation stops; the
// phasing lines that follow set the line start, and the stop signal ends the picture.
//
// A phasing line is black with a white pulse of 5 % of the line straddling the line start
// (white for the last 2.5 % of one line and the first 2.5 % of the next), or the same
// inverted (a black pulse in a white line), as stations and the common fax programs send
// it; the line starts at the centre of the pulse.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velkor::data::sstv {

namespace HfFaxSpec {
inline constexpr double LINES_PER_MINUTE = 120.0;
inline constexpr double LINE_SECONDS = 0.5;
inline constexpr double BLACK_HZ = 1500.0;
inline constexpr double WHITE_HZ = 2300.0;
inline constexpr double START_TONE_HZ = 300.0;          // black/white alternation rate of the start signal
inline constexpr double STOP_TONE_HZ = 450.0;           // and of the stop signal
inline constexpr double PHASING_PULSE_FRACTION = 0.05;  // pulse share of a phasing line
inline constexpr double DEFAULT_START_TONE_TOLERANCE_HZ = 50.0;
inline constexpr double DEFAULT_START_TONE_SECONDS = 2.0;
inline constexpr double COLUMN_DECAY = 0.99;  // per line
inline constexpr int WIDTH = 640;
inline constexpr int DEFAULT_MAX_LINES = 1200;
inline constexpr int FILTER_ORDER = 2;  // one forward and one backward smoothing pass
}  // namespace HfFaxSpec

struct HfFaxImage {
  int width = 0;
  int height = 0;
  std::vector<int> pixels;  // grey 0..255, row-major
  bool aligned = false;     // a clear left edge was found and the rows rotated onto it
  int shiftPixels = 0;      // columns every row was rotated to the left
  bool operator==(const HfFaxImage&) const = default;

  std::vector<std::int32_t> toRgbPixels() const;
  int grayAt(int x, int y) const;
};

std::string toString(const HfFaxImage& v);

class HfFaxDecoder {
 public:
  enum class State { WAITING_START_TONE, IN_START_TONE, DECODING };

  // Throws std::invalid_argument for a rate or line limit below 1, a tolerance that is not
  // positive, a picture store beyond 32-bit indexing or a start length that is not a number.
  HfFaxDecoder(int sampleRate, int maxLines, double startToneSeconds, double startToneToleranceHz);

  // Processes freqs[max(fromIndex, 0)..]; returns the lines completed in this call.
  int feed(std::span<const float> freqs, int fromIndex);
  void startImmediately();
  void reset();
  HfFaxImage snapshot() const;

  int width() const { return width_; }
  int lineSamples() const { return lineSamples_; }
  int maxLines() const { return maxLines_; }
  int startToneSamples() const { return startToneSamples_; }
  double smoothingCoefficient() const { return smoothingCoefficient_; }
  int decodedLines() const { return decodedLines_; }
  State state() const { return state_; }
  std::optional<double> frequencyOffsetHz() const { return frequencyOffsetHz_; }
  void setFrequencyOffsetHz(std::optional<double> hz) { frequencyOffsetHz_ = hz; }
  std::optional<double> measuredOffsetHz() const { return measuredOffsetHz_; }
  bool isStartToneDetected() const { return state_ == State::IN_START_TONE; }
  bool isWaitingForStartTone() const { return state_ != State::DECODING; }

 private:
  // The pulses of one polarity of phasing: +1 white pulses in black lines, −1 black
  // pulses in white lines.
  struct PhasingTrack {
    int polarity = 1;
    std::int64_t runStart = -1;  // first sample of the current pulse-coloured run
    std::int64_t offSince = -1;  // where the run may have ended (a glitch inside a pulse is bridged)
    std::int64_t firstCentre = 0;
    std::int64_t gridSum = 0;   // summed offsets of the later pulses from firstCentre's grid
    std::int64_t lastLine = 0;  // grid line of the last pulse, counted from firstCentre
    int count = 0;
    int bright = 0;  // pulse-coloured samples since the last pulse, outside pulses
  };

  bool decodeSample(double f);  // false once the line limit or the stop signal is reached
  void watchPhasing(double level);
  bool trackPhasing(PhasingTrack& t, bool on);  // true once the picture has begun
  void beginPictureAt(std::int64_t start, std::int64_t now);
  void watchStopSignal(double f);
  void watchStartSignal(double f);
  void endBlock();
  void beginDecodingAfterSignal();
  void renderLine();

  int sampleRate_;
  int maxLines_;
  double startToneToleranceHz_;
  int width_ = HfFaxSpec::WIDTH;
  int lineSamples_;
  int startToneSamples_;
  double smoothingCoefficient_;
  int blockSamples_;
  int endGapSamples_;
  int halfPeriodSamples_;

  std::optional<double> frequencyOffsetHz_;
  std::optional<double> measuredOffsetHz_;
  int decodedLines_ = 0;
  std::vector<int> pixelRows_;
  std::vector<float> lineBuffer_;
  int lineFill_ = 0;
  std::vector<double> columnProfile_;
  int profileLines_ = 0;
  double lastFrequencyHz_ = HfFaxSpec::BLACK_HZ;
  State state_ = State::WAITING_START_TONE;

  // Start-signal watch.
  std::int64_t sampleCounter_ = 0;
  std::int64_t lastTransition_ = -1;
  int level_ = 0;  // −1 black side, +1 white side, 0 not yet known
  int blockFill_ = 0;
  int blockTransitions_ = 0;
  int blockHigh_ = 0;
  int blockLow_ = 0;
  double blockSum_ = 0.0;
  std::int64_t runSamples_ = 0;
  double runSum_ = 0.0;
  std::vector<float> recent_;  // the last samples, replayed when the signal ends

  // Phasing lines after the start signal: the pulses' centres give the line grid, and the
  // picture starts at the first line start without a pulse.
  bool watchPhasing_ = false;
  bool phased_ = false;
  std::int64_t position_ = 0;  // samples since decoding began
  PhasingTrack whitePulses_{1};
  PhasingTrack blackPulses_{-1};
  int pulseSamples_ = 0;
  std::vector<float> recentLevels_;  // the last line of levels, replayed from the found line start

  // Stop signal (black/white at 450 Hz): the picture ends where it began.
  bool stopped_ = false;
  int stopLevel_ = 0;
  int stopBlockFill_ = 0;
  int stopTransitions_ = 0;
  int stopHigh_ = 0;
  int stopLow_ = 0;
  int stopBlocks_ = 0;
  int linesAtBlockStart_ = 0;
  int linesAtStopStart_ = 0;
};

}  // namespace velkor::data::sstv
