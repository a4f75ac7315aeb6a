#pragma once
// The SSTV mode table: for each of the nineteen modes its VIS code, names, picture size,
// radio-line timing, channel layout and sync position. Two views of one radio line are
// derived from it: the tones in sending order (lineEvents, played by the encoder) and the
// channel scans with their start times (channelTasks, sampled by the decoder).
// The table is a constant array: no lazy construction, any thread may read it.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace velkor::data::sstv {

// What one channel scan of a radio line carries (r = radio line index from 0).
enum class SstvChannelRole {
  Y_ODD,   // luminance of image row 2r (upper row of a PD pair)
  CR,      // R−Y of rows 2r and 2r+1, averaged
  CB,      // B−Y of rows 2r and 2r+1, averaged
  Y_EVEN,  // luminance of image row 2r+1
  Y,       // luminance of image row r
  CHROMA,  // R−Y on even radio lines, B−Y on odd ones
  U,       // R−Y of image row r
  V,       // B−Y of image row r
  MONO,    // luminance of image row r
  GREEN,
  BLUE,
  RED,
};

enum class SstvChannelLayout { PD_FRAME, ROBOT_YUV, RGB_SEQUENTIAL, MONO };
enum class SstvSyncPosition { LINE_START, SCOTTIE };
enum class SstvRgbOrder { GBR, RGB };

const char* toString(SstvChannelRole role);
const char* toString(SstvChannelLayout layout);
// Colour scans of a line-start RGB line in sending order.
std::array<SstvChannelRole, 3> rgbOrderRoles(SstvRgbOrder order);

// A separator whose tone tells even from odd radio lines (equal tones make it a plain
// separator at that tone).
struct SstvParityMarker {
  double startSeconds = 0.0;  // from the start of the line
  double seconds = 0.0;
  double evenHz = 0.0;
  double oddHz = 0.0;
  bool operator==(const SstvParityMarker&) const = default;
};

struct SstvChannelTask {
  SstvChannelRole role = SstvChannelRole::Y;
  double startSeconds = 0.0;  // start of the scan from the start of the line
  int pixels = 0;
  double pixelSeconds = 0.0;
  bool operator==(const SstvChannelTask&) const = default;
};

// One step of a radio line in sending order.
struct SstvSyncEvent {  // sync tone, 1200 Hz
  double seconds = 0.0;
  bool operator==(const SstvSyncEvent&) const = default;
};
struct SstvGapEvent {  // porch or separator at black, 1500 Hz
  double seconds = 0.0;
  bool operator==(const SstvGapEvent&) const = default;
};
struct SstvParityMarkerEvent {
  double seconds = 0.0;
  double evenHz = 0.0;
  double oddHz = 0.0;
  bool operator==(const SstvParityMarkerEvent&) const = default;
};
struct SstvChannelEvent {  // task.startSeconds is 0: the position follows from the order
  SstvChannelTask task;
  bool operator==(const SstvChannelEvent&) const = default;
};
using SstvLineEvent = std::variant<SstvSyncEvent, SstvGapEvent, SstvParityMarkerEvent, SstvChannelEvent>;

// Duration of one event in seconds.
double eventSeconds(const SstvLineEvent& event);

std::string toString(const SstvParityMarker& v);
std::string toString(const SstvChannelTask& v);
std::string toString(const SstvLineEvent& v);

// The only parity marker of the table (Robot 36): 6 ms after the luminance scan.
inline constexpr SstvParityMarker ROBOT_PARITY_MARKER{0.1, 0.006, 1500.0, 2300.0};

enum class SstvModeId {
  ROBOT_8_BW,
  ROBOT_24_BW,
  ROBOT_12_BW,
  ROBOT_24,
  ROBOT_36,
  ROBOT_72,
  MARTIN_2,
  MARTIN_1,
  SCOTTIE_2,
  SCOTTIE_1,
  SCOTTIE_DX,
  WRASSE_SC2_180,
  PD_50,
  PD_90,
  PD_160,
  PD_290,
  PD_120,
  PD_180,
  PD_240,
};

struct SstvMode {
  SstvModeId id;
  const char* enumName;
  const char* displayName;
  int visCode;
  int linePixels;  // picture width
  int imageLines;  // picture height
  double lineSeconds;
  double syncSeconds;
  double porchSeconds;
  double pixelSeconds;
  double separatorSeconds;
  SstvChannelLayout layout;
  SstvSyncPosition syncPosition;
  SstvRgbOrder rgbOrder;
  std::optional<SstvParityMarker> parityMarker;

  static constexpr double SYNC_HZ = 1200.0;
  static constexpr double BLACK_HZ = 1500.0;
  static constexpr double WHITE_HZ = 2300.0;
  static constexpr double VIS_LEADER_HZ = 1900.0;
  static constexpr double VIS_BREAK_HZ = 1200.0;
  static constexpr double VIS_BIT_ONE_HZ = 1100.0;
  static constexpr double VIS_BIT_ZERO_HZ = 1300.0;
  // Robot 24 and 72 split their 6 ms separators into a 4.5 ms separator tone and a
  // 1.5 ms porch at this tone.
  static constexpr double ROBOT_SEPARATOR_SECONDS = 0.0045;
  static constexpr double ROBOT_PORCH_HZ = 1900.0;

  bool decodable() const { return true; }
  bool isMonochrome() const { return layout == SstvChannelLayout::MONO; }
  int imageRowsPerRadioLine() const { return layout == SstvChannelLayout::PD_FRAME ? 2 : 1; }
  int radioLines() const { return imageLines / imageRowsPerRadioLine(); }
  double frameSeconds() const { return lineSeconds * radioLines(); }
  // Robot colour mode that sends one chroma component per line (chosen by parity).
  bool hasSharedChroma() const { return layout == SstvChannelLayout::ROBOT_YUV && parityMarker.has_value(); }
  double lineOccupiedSeconds() const;
  double syncOffsetSeconds() const;

  std::vector<SstvLineEvent> lineEvents() const;
  std::vector<SstvChannelTask> channelTasks() const;

  bool operator==(const SstvMode& o) const { return id == o.id; }

  // All modes in declaration order.
  static std::span<const SstvMode> entries();
  static const SstvMode& of(SstvModeId id);
  // The first mode with this VIS code, or nullptr (0 never names a mode).
  static const SstvMode* fromVisCode(int visCode);
  // Every mode, sorted by frame time (stable: equal times keep table order).
  static const std::vector<const SstvMode*>& decodableModes();
};

}  // namespace velkor::data::sstv
