/*
 * Holds the table of SSTV modes and derives each mode's line structure from its timing fields.
 * lineEvents lists one radio line in playing order, as the encoder consumes it, while channelTasks
 * gives only the image scans with their offsets from the line start. Both are built from the same
 * sync, porch, separator and pixel times and must agree. of indexes the table by identifier value,
 * fromVisCode searches it by header code, and decodableModes keeps a fixed, duration-sorted list
 * of pointers into it.
 */
#include "core/data/sstv/sstv_mode.h"

#include <algorithm>

#include "core/shared/text/text.h"

namespace velkor::data::sstv {

using shared::text::formatDouble;

namespace {

using L = SstvChannelLayout;
using P = SstvSyncPosition;
using O = SstvRgbOrder;
using M = SstvModeId;

// Timings of the published SSTV mode definitions. Robot 24 and Robot 72 send luminance,
// then R−Y and B−Y on every line, each chroma scan half as long as the luminance scan and
// led by a 4.5 ms separator (1500 Hz before R−Y, 2300 Hz before B−Y) and a 1.5 ms porch
// at 1900 Hz: Robot 24 is 160 × 120 with 88/44/44 ms scans in 200 ms lines, Robot 72 is
// 320 × 240 with 138/69/69 ms scans in 300 ms lines. Their pixelSeconds is the chroma
// pixel; the luminance pixel lasts twice as long, as in Robot 36.
constexpr SstvMode TABLE[] = {
    {M::ROBOT_8_BW, "ROBOT_8_BW", "Robot 8 B/W", 2, 160, 120, 0.067, 0.007, 0.0, 0.000375, 0.0, L::MONO, P::LINE_START,
     O::GBR, std::nullopt},
    {M::ROBOT_24_BW, "ROBOT_24_BW", "Robot 24 B/W", 10, 320, 240, 0.1, 0.007, 0.0, 0.000290625, 0.0, L::MONO,
     P::LINE_START, O::GBR, std::nullopt},
    {M::ROBOT_12_BW, "ROBOT_12_BW", "Robot 12 B/W", 6, 320, 120, 0.1, 0.007, 0.0, 0.000290625, 0.0, L::MONO,
     P::LINE_START, O::GBR, std::nullopt},
    {M::ROBOT_24, "ROBOT_24", "Robot 24", 4, 160, 120, 0.2, 0.009, 0.003, 0.000275, 0.006, L::ROBOT_YUV, P::LINE_START,
     O::GBR, std::nullopt},
    {M::ROBOT_36, "ROBOT_36", "Robot 36", 8, 320, 240, 0.15, 0.009, 0.003, 0.0001375, 0.006, L::ROBOT_YUV,
     P::LINE_START, O::GBR, ROBOT_PARITY_MARKER},
    {M::ROBOT_72, "ROBOT_72", "Robot 72", 12, 320, 240, 0.3, 0.009, 0.003, 0.000215625, 0.006, L::ROBOT_YUV,
     P::LINE_START, O::GBR, std::nullopt},
    {M::MARTIN_2, "MARTIN_2", "Martin 2", 40, 320, 256, 0.2267986, 0.004862, 0.000572, 0.0002288, 0.000572,
     L::RGB_SEQUENTIAL, P::LINE_START, O::GBR, std::nullopt},
    {M::MARTIN_1, "MARTIN_1", "Martin 1", 44, 320, 256, 0.446446, 0.004862, 0.000572, 0.0004576, 0.000572,
     L::RGB_SEQUENTIAL, P::LINE_START, O::GBR, std::nullopt},
    {M::SCOTTIE_2, "SCOTTIE_2", "Scottie 2", 56, 320, 256, 0.277692, 0.009, 0.0015, 0.0002752, 0.0015,
     L::RGB_SEQUENTIAL, P::SCOTTIE, O::GBR, std::nullopt},
    {M::SCOTTIE_1, "SCOTTIE_1", "Scottie 1", 60, 320, 256, 0.42822, 0.009, 0.0015, 0.000432, 0.0015, L::RGB_SEQUENTIAL,
     P::SCOTTIE, O::GBR, std::nullopt},
    {M::SCOTTIE_DX, "SCOTTIE_DX", "Scottie DX", 76, 320, 256, 1.0503, 0.009, 0.0015, 0.00108, 0.0015, L::RGB_SEQUENTIAL,
     P::SCOTTIE, O::GBR, std::nullopt},
    {M::WRASSE_SC2_180, "WRASSE_SC2_180", "Wraase SC2-180", 55, 320, 256, 0.7110225, 0.0055225, 0.0005, 0.000734375,
     0.0, L::RGB_SEQUENTIAL, P::LINE_START, O::RGB, std::nullopt},
    {M::PD_50, "PD_50", "PD-50", 93, 320, 256, 0.38816, 0.02, 0.00208, 0.000286, 0.0, L::PD_FRAME, P::LINE_START,
     O::GBR, std::nullopt},
    {M::PD_90, "PD_90", "PD-90", 99, 320, 256, 0.70304, 0.02, 0.00208, 0.000532, 0.0, L::PD_FRAME, P::LINE_START,
     O::GBR, std::nullopt},
    {M::PD_160, "PD_160", "PD-160", 98, 512, 400, 0.804416, 0.02, 0.00208, 0.000382, 0.0, L::PD_FRAME, P::LINE_START,
     O::GBR, std::nullopt},
    {M::PD_290, "PD_290", "PD-290", 94, 800, 616, 0.93728, 0.02, 0.00208, 0.000286, 0.0, L::PD_FRAME, P::LINE_START,
     O::GBR, std::nullopt},
    {M::PD_120, "PD_120", "PD-120", 95, 640, 496, 0.50848, 0.02, 0.00208, 0.00019, 0.0, L::PD_FRAME, P::LINE_START,
     O::GBR, std::nullopt},
    {M::PD_180, "PD_180", "PD-180", 96, 640, 496, 0.75424, 0.02, 0.00208, 0.000286, 0.0, L::PD_FRAME, P::LINE_START,
     O::GBR, std::nullopt},
    {M::PD_240, "PD_240", "PD-240", 97, 640, 496, 1.0, 0.02, 0.00208, 0.000382, 0.0, L::PD_FRAME, P::LINE_START, O::GBR,
     std::nullopt},
};

// of() indexes TABLE by the identifier's integer value, so the rows must follow the identifiers'
// declaration order; the assert catches a change in the row count.
static_assert(std::size(TABLE) == 19);

SstvChannelEvent channel(SstvChannelRole role, int pixels, double pixelSeconds) {
  // Start offsets stay 0 because line events play one after another; channelTasks supplies the
  // real offsets.
  return SstvChannelEvent{SstvChannelTask{role, 0.0, pixels, pixelSeconds}};
}

}  // namespace

const char* toString(SstvChannelRole role) {
  // The value is used as the index, so this list must follow the enumeration's declaration order.
  static constexpr const char* NAMES[] = {"Y_ODD", "CR", "CB",   "Y_EVEN", "Y",    "CHROMA",
                                          "U",     "V",  "MONO", "GREEN",  "BLUE", "RED"};
  return NAMES[static_cast<int>(role)];
}

const char* toString(SstvChannelLayout layout) {
  static constexpr const char* NAMES[] = {"PD_FRAME", "ROBOT_YUV", "RGB_SEQUENTIAL", "MONO"};
  return NAMES[static_cast<int>(layout)];
}

std::array<SstvChannelRole, 3> rgbOrderRoles(SstvRgbOrder order) {
  using R = SstvChannelRole;
  // Any order other than RGB falls back to green, blue, red.
  if (order == SstvRgbOrder::RGB) return {R::RED, R::GREEN, R::BLUE};
  return {R::GREEN, R::BLUE, R::RED};
}

double eventSeconds(const SstvLineEvent& event) {
  return std::visit(
      [](const auto& e) -> double {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, SstvChannelEvent>) {
          // A channel lasts pixels × pixelSeconds; every other event carries its own length.
          return e.task.pixelSeconds * e.task.pixels;
        } else {
          return e.seconds;
        }
      },
      event);
}

std::string toString(const SstvParityMarker& v) {
  return "SstvParityMarker(startSeconds=" + formatDouble(v.startSeconds) + ", seconds=" + formatDouble(v.seconds) +
         ", evenHz=" + formatDouble(v.evenHz) + ", oddHz=" + formatDouble(v.oddHz) + ")";
}

std::string toString(const SstvChannelTask& v) {
  return std::string("SstvChannelTask(role=") + toString(v.role) + ", startSeconds=" + formatDouble(v.startSeconds) +
         ", pixels=" + std::to_string(v.pixels) + ", pixelSeconds=" + formatDouble(v.pixelSeconds) + ")";
}

std::string toString(const SstvLineEvent& v) {
  return std::visit(
      [](const auto& e) -> std::string {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, SstvSyncEvent>) {
          return "Sync(seconds=" + formatDouble(e.seconds) + ")";
        } else if constexpr (std::is_same_v<T, SstvGapEvent>) {
          return "Gap(seconds=" + formatDouble(e.seconds) + ")";
        } else if constexpr (std::is_same_v<T, SstvParityMarkerEvent>) {
          return "ParityMarker(seconds=" + formatDouble(e.seconds) + ", evenHz=" + formatDouble(e.evenHz) +
                 ", oddHz=" + formatDouble(e.oddHz) + ")";
        } else {
          return "Channel(task=" + toString(e.task) + ")";
        }
      },
      v);
}

// Gives the end of the latest image scan from the line start. Syncs and gaps after the last scan
// don't count, so in Scottie modes the red scan sets the result.
double SstvMode::lineOccupiedSeconds() const {
  double end = 0.0;
  for (const auto& t : channelTasks()) end = std::max(end, t.startSeconds + t.pixelSeconds * t.pixels);
  return end;
}

double SstvMode::syncOffsetSeconds() const {
  if (syncPosition != SstvSyncPosition::SCOTTIE) return 0.0;
  // Scottie lines open with separator, green, separator, blue before the sync, so the sync sits 2D
  // + 2·W·p after the line start, as in lineEvents.
  return 2.0 * separatorSeconds + 2.0 * linePixels * pixelSeconds;
}

std::vector<SstvLineEvent> SstvMode::lineEvents() const {
  using R = SstvChannelRole;
  const double S = syncSeconds, Pt = porchSeconds, D = separatorSeconds, p = pixelSeconds;
  const int W = linePixels;
  std::vector<SstvLineEvent> ev;
  switch (layout) {
    // PD lines carry two picture rows: odd-row luminance, both chroma scans, then even-row
    // luminance, with no gap events between scans.
    case L::PD_FRAME:
      ev = {SstvSyncEvent{S},     SstvGapEvent{Pt},     channel(R::Y_ODD, W, p),
            channel(R::CR, W, p), channel(R::CB, W, p), channel(R::Y_EVEN, W, p)};
      break;
    case L::ROBOT_YUV:
      // With a parity marker the single chroma scan follows the marker, and levelOf makes it Cr on
      // even lines and Cb on odd lines.
      if (parityMarker) {
        ev = {SstvSyncEvent{S}, SstvGapEvent{Pt}, channel(R::Y, W, 2.0 * p),
              SstvParityMarkerEvent{parityMarker->seconds, parityMarker->evenHz, parityMarker->oddHz},
              channel(R::CHROMA, W, p)};
      } else {
        // The separator time D splits into a ROBOT_SEPARATOR_SECONDS segment and a porch taking
        // the rest, so each chroma scan starts D after the previous scan ends, as channelTasks
        // assumes. The segment is black before U and WHITE_HZ before V, each followed by the
        // ROBOT_PORCH_HZ porch.
        const double porch = D - ROBOT_SEPARATOR_SECONDS;
        ev = {SstvSyncEvent{S},
              SstvGapEvent{Pt},
              channel(R::Y, W, 2.0 * p),
              SstvGapEvent{ROBOT_SEPARATOR_SECONDS},
              SstvParityMarkerEvent{porch, ROBOT_PORCH_HZ, ROBOT_PORCH_HZ},
              channel(R::U, W, p),
              SstvParityMarkerEvent{ROBOT_SEPARATOR_SECONDS, WHITE_HZ, WHITE_HZ},
              SstvParityMarkerEvent{porch, ROBOT_PORCH_HZ, ROBOT_PORCH_HZ},
              channel(R::V, W, p)};
      }
      break;
    case L::RGB_SEQUENTIAL:
      // Scottie puts the sync mid-line, between blue and red; the others lead with sync and porch
      // and separate the three scans by gaps, with none after the last.
      if (syncPosition == SstvSyncPosition::SCOTTIE) {
        ev = {SstvGapEvent{D},  channel(R::GREEN, W, p), SstvGapEvent{D},      channel(R::BLUE, W, p),
              SstvSyncEvent{S}, SstvGapEvent{Pt},        channel(R::RED, W, p)};
      } else {
        ev = {SstvSyncEvent{S}, SstvGapEvent{Pt}};
        const auto roles = rgbOrderRoles(rgbOrder);
        for (std::size_t i = 0; i < roles.size(); ++i) {
          ev.push_back(channel(roles[i], W, p));
          if (i + 1 < roles.size()) ev.push_back(SstvGapEvent{D});
        }
      }
      break;
    case L::MONO: ev = {SstvSyncEvent{S}, SstvGapEvent{Pt}, channel(R::MONO, W, p)}; break;
  }
  return ev;
}

std::vector<SstvChannelTask> SstvMode::channelTasks() const {
  using R = SstvChannelRole;
  const double S = syncSeconds, Pt = porchSeconds, D = separatorSeconds, p = pixelSeconds;
  const int W = linePixels;
  // E is one scan of W pixels: for Robot 24, 160 × 0.000275 s gives the 44 ms chroma scan, and the
  // luminance scan at 2·p lasts 88 ms.
  const double E = W * p;
  std::vector<SstvChannelTask> tasks;
  switch (layout) {
    case L::PD_FRAME: {
      const R roles[] = {R::Y_ODD, R::CR, R::CB, R::Y_EVEN};
      // Scan k starts after sync, porch and k scans, each of them followed by a separator.
      for (int k = 0; k < 4; ++k) tasks.push_back({roles[k], S + Pt + k * (E + D), W, p});
      break;
    }
    case L::ROBOT_YUV:
      tasks.push_back({R::Y, S + Pt, W, 2.0 * p});
      if (parityMarker) {
        // The luminance scan lasts 2E, hence 2E + D to the first chroma scan.
        tasks.push_back({R::CHROMA, S + Pt + 2.0 * E + D, W, p});
      } else {
        tasks.push_back({R::U, S + Pt + 2.0 * E + D, W, p});
        tasks.push_back({R::V, S + Pt + 3.0 * E + 2.0 * D, W, p});
      }
      break;
    case L::RGB_SEQUENTIAL:
      if (syncPosition == SstvSyncPosition::SCOTTIE) {
        // The offsets follow the Scottie event order: green after one separator, blue after green
        // and a second separator, red after sync and porch.
        tasks = {{R::GREEN, D, W, p}, {R::BLUE, E + 2.0 * D, W, p}, {R::RED, 2.0 * D + 2.0 * E + S + Pt, W, p}};
      } else {
        const auto roles = rgbOrderRoles(rgbOrder);
        for (int i = 0; i < 3; ++i) tasks.push_back({roles[i], S + Pt + i * (E + D), W, p});
      }
      break;
    case L::MONO: tasks.push_back({R::MONO, S + Pt, W, p}); break;
  }
  return tasks;
}

std::span<const SstvMode> SstvMode::entries() { return TABLE; }

// No range check is done: id must be one of the table's identifiers.
const SstvMode& SstvMode::of(SstvModeId id) { return TABLE[static_cast<int>(id)]; }

// Linear scan; the header codes in the table are all distinct, so at most one row matches, and an
// unknown code gives nullptr.
const SstvMode* SstvMode::fromVisCode(int visCode) {
  for (const auto& m : TABLE) {
    if (m.visCode == visCode) return &m;
  }
  return nullptr;
}

const std::vector<const SstvMode*>& SstvMode::decodableModes() {
  // Built once on the first call, since function-local static initialisation is thread-safe, and
  // returned by reference; stable_sort keeps table order among modes of equal frame length.
  static const std::vector<const SstvMode*> modes = [] {
    std::vector<const SstvMode*> v;
    for (const auto& m : TABLE) {
      if (m.decodable()) v.push_back(&m);
    }
    std::stable_sort(v.begin(), v.end(),
                     [](const SstvMode* a, const SstvMode* b) { return a->frameSeconds() < b->frameSeconds(); });
    return v;
  }();
  return modes;
}

}  // namespace velkor::data::sstv
