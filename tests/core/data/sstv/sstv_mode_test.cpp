/*
 * Checks the SSTV mode table against the published figures: VIS lookup, table order, per-line
 * event lists, channel tasks, line and frame durations, and the frame-time order of the decodable
 * list. Most tests hold two views of a mode against each other: the event list that sumEvents
 * walks, and the figures the mode derives (lineSeconds, channelTasks, lineOccupiedSeconds,
 * frameSeconds). A change to either view must keep both in step. Expected values are fixed
 * published numbers, compared to 1e-9 s or 1 µs.
 */
#include "core/data/sstv/sstv_mode.h"

#include <cmath>
#include <iterator>
#include <utility>

#include <gtest/gtest.h>

using namespace velkor::data::sstv;

namespace {

// Adds up eventSeconds over the line's events. For Martin this comes out one separator short of
// lineSeconds, which LinePeriodsAreThePublishedOnes adds back.
double sumEvents(const SstvMode& m) {
  double t = 0.0;
  for (const auto& e : m.lineEvents()) t += eventSeconds(e);
  return t;
}

}  // namespace

TEST(SstvModeTable, VisLookupAndOrder) {
  EXPECT_EQ(SstvMode::fromVisCode(0), nullptr);
  EXPECT_EQ(SstvMode::fromVisCode(1), nullptr);
  EXPECT_EQ(SstvMode::fromVisCode(4)->id, SstvModeId::ROBOT_24);
  EXPECT_EQ(SstvMode::fromVisCode(8)->id, SstvModeId::ROBOT_36);
  EXPECT_EQ(SstvMode::fromVisCode(55)->id, SstvModeId::WRASSE_SC2_180);
  EXPECT_EQ(SstvMode::fromVisCode(95)->id, SstvModeId::PD_120);
  // Adding or removing a mode changes this count, the first and last display names, and the 19
  // expected in DecodableModesSortedByFrameTime.
  ASSERT_EQ(SstvMode::entries().size(), 19u);
  EXPECT_STREQ(SstvMode::entries().front().displayName, "Robot 8 B/W");
  EXPECT_STREQ(SstvMode::entries().back().displayName, "PD-240");
  // Each entry's id must equal its position, so an SstvModeId can index entries() directly.
  for (std::size_t i = 0; i < SstvMode::entries().size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(SstvMode::entries()[i].id), i);
  }
}

// Frame times and radio lines; Robot 24 and 72 follow the published definitions.
TEST(SstvModeTable, DerivedFrameFigures) {
  struct Row {
    SstvModeId id;
    int radioLines;
    double frameSeconds;
    double syncOffsetMs;
  };
  // Frame time is radio lines times the line period. For example, Martin 1 is 256 × 0.446446 s =
  // 114.290176 s, and Robot 8 B/W is 120 × 0.067 s = 8.04 s. Only the Scottie rows have a nonzero
  // sync offset.
  const Row rows[] = {
      {SstvModeId::ROBOT_8_BW, 120, 8.04, 0},
      {SstvModeId::ROBOT_24, 120, 24.0, 0},
      {SstvModeId::ROBOT_36, 240, 36.0, 0},
      {SstvModeId::ROBOT_72, 240, 72.0, 0},
      {SstvModeId::MARTIN_1, 256, 114.290176, 0},
      {SstvModeId::SCOTTIE_2, 256, 71.089152, 179.128},
      {SstvModeId::SCOTTIE_1, 256, 109.62432, 279.48},
      {SstvModeId::SCOTTIE_DX, 256, 268.8768, 694.2},
      {SstvModeId::PD_290, 308, 288.68224, 0},
      {SstvModeId::PD_120, 248, 126.10304, 0},
  };
  for (const auto& r : rows) {
    const auto& m = SstvMode::of(r.id);
    EXPECT_EQ(m.radioLines(), r.radioLines) << m.enumName;
    EXPECT_NEAR(m.frameSeconds(), r.frameSeconds, 1e-9) << m.enumName;
    EXPECT_NEAR(m.syncOffsetSeconds() * 1000, r.syncOffsetMs, 1e-4) << m.enumName;
  }
  // PD 120 carries two image rows per radio line. Its 248 radio lines × 508.48 ms give the
  // 126.10304 s above.
  EXPECT_EQ(SstvMode::of(SstvModeId::PD_120).imageRowsPerRadioLine(), 2);
  for (const auto& m : SstvMode::entries()) {
    EXPECT_TRUE(m.decodable());
    // Every entry is decodable, and only the three B/W Robot modes report monochrome.
    EXPECT_EQ(m.isMonochrome(),
              m.id == SstvModeId::ROBOT_8_BW || m.id == SstvModeId::ROBOT_12_BW || m.id == SstvModeId::ROBOT_24_BW);
  }
}

TEST(SstvModeTable, LineEventsMatchTheTable) {
  // Robot 36 line: 9 ms sync, 3 ms gap, 320 Y pixels × 0.275 ms = 88 ms, a 6 ms parity marker,
  // then 320 chroma pixels × 0.1375 ms = 44 ms. The total is 150 ms, its line period.
  const auto r36 = SstvMode::of(SstvModeId::ROBOT_36).lineEvents();
  const std::vector<SstvLineEvent> want36 = {
      SstvSyncEvent{0.009}, SstvGapEvent{0.003}, SstvChannelEvent{{SstvChannelRole::Y, 0.0, 320, 0.000275}},
      SstvParityMarkerEvent{0.006, 1500.0, 2300.0}, SstvChannelEvent{{SstvChannelRole::CHROMA, 0.0, 320, 0.0001375}}};
  EXPECT_EQ(r36, want36);
  EXPECT_EQ(toString(r36[0]), "Sync(seconds=0.009)");

  const auto m1 = SstvMode::of(SstvModeId::MARTIN_1).lineEvents();
  EXPECT_EQ(m1.size(), 7u);
  // Seven events summing to 445.874 ms, 0.572 ms short of Martin 1's 446.446 ms line. That
  // shortfall is the trailing separator, which is not an event.
  EXPECT_NEAR(sumEvents(SstvMode::of(SstvModeId::MARTIN_1)), 0.445874, 1e-9);

  int zeroGaps = 0;
  // Zero-length gaps are counted by exact comparison with 0.0, so a gap computed as a tiny nonzero
  // value would not count.
  for (const auto& e : SstvMode::of(SstvModeId::WRASSE_SC2_180).lineEvents()) {
    if (const auto* g = std::get_if<SstvGapEvent>(&e); g && g->seconds == 0.0) ++zeroGaps;
  }
  EXPECT_EQ(zeroGaps, 2);
  const auto s2 = SstvMode::of(SstvModeId::SCOTTIE_2).lineEvents();
  // Scottie 2's line opens with a 1.5 ms gap event, not its sync.
  EXPECT_EQ(s2.front(), SstvLineEvent(SstvGapEvent{0.0015}));
}

// Published Robot 24 / 72 lines: Y, 4.5 ms separator + 1.5 ms porch, R−Y, the same, B−Y,
// filling the line exactly (others decode them by these times).
TEST(SstvModeTable, RobotFullChromaModesFollowThePublishedTimings) {
  struct Row {
    SstvModeId id;
    int width, height;
    double yMs, chromaMs, uStartMs, vStartMs, lineMs;
  };
  // Robot 24: Y runs 12 to 100 ms, then 4.5 + 1.5 ms puts U at 106 ms, U ends at 150 ms, and V
  // runs 156 to 200 ms. Robot 72: Y 12 to 150 ms, U 156 to 225 ms, V 231 to 300 ms.
  const Row rows[] = {{SstvModeId::ROBOT_24, 160, 120, 88, 44, 106, 156, 200},
                      {SstvModeId::ROBOT_72, 320, 240, 138, 69, 156, 231, 300}};
  for (const auto& r : rows) {
    const auto& m = SstvMode::of(r.id);
    EXPECT_EQ(m.linePixels, r.width);
    EXPECT_EQ(m.imageLines, r.height);
    const auto tasks = m.channelTasks();
    ASSERT_EQ(tasks.size(), 3u);
    EXPECT_EQ(tasks[0].role, SstvChannelRole::Y);
    EXPECT_NEAR(tasks[0].startSeconds * 1000, 12.0, 1e-9);
    EXPECT_NEAR(tasks[0].pixels * tasks[0].pixelSeconds * 1000, r.yMs, 1e-9);
    EXPECT_EQ(tasks[1].role, SstvChannelRole::U);
    EXPECT_NEAR(tasks[1].startSeconds * 1000, r.uStartMs, 1e-9);
    EXPECT_NEAR(tasks[1].pixels * tasks[1].pixelSeconds * 1000, r.chromaMs, 1e-9);
    EXPECT_EQ(tasks[2].role, SstvChannelRole::V);
    EXPECT_NEAR(tasks[2].startSeconds * 1000, r.vStartMs, 1e-9);
    // Both the occupied time and the event sum must reach the full line period, leaving no idle
    // tail.
    EXPECT_NEAR(m.lineOccupiedSeconds() * 1000, r.lineMs, 1e-9);
    EXPECT_NEAR(sumEvents(m) * 1000, r.lineMs, 1e-9);
  }
}

// Walking the events reaches every channel at the start its task gives.
TEST(SstvModeTable, EventsAndTasksAgreeForEveryMode) {
  // Walks the events with a running start time. Each channel event must match the next task's role
  // and start and span linePixels. The events must use up every task and must not run past
  // lineSeconds.
  for (const auto& m : SstvMode::entries()) {
    const auto tasks = m.channelTasks();
    std::size_t k = 0;
    double t = 0.0;
    for (const auto& e : m.lineEvents()) {
      if (const auto* c = std::get_if<SstvChannelEvent>(&e)) {
        ASSERT_LT(k, tasks.size());
        EXPECT_EQ(c->task.role, tasks[k].role) << m.enumName;
        EXPECT_NEAR(t, tasks[k].startSeconds, 1e-9) << m.enumName;
        EXPECT_EQ(c->task.pixels, m.linePixels);
        ++k;
      }
      t += eventSeconds(e);
    }
    EXPECT_EQ(k, tasks.size());
    EXPECT_LE(t, m.lineSeconds + 1e-9) << m.enumName;
  }
}

// Each line lasts what its published parts add up to (sync, porches, separators and scans
// of the mode's published pixel time), so a peer's decoder with default settings keeps its
// rows straight. Martin 2's 226.7986 ms lies 0.6 µs off the sum, which no decoder notices.
TEST(SstvModeTable, LinePeriodsAreThePublishedOnes) {
  const std::pair<SstvModeId, double> published[] = {
      {SstvModeId::ROBOT_8_BW, 67.0},  {SstvModeId::ROBOT_24_BW, 100.0}, {SstvModeId::ROBOT_12_BW, 100.0},
      {SstvModeId::ROBOT_24, 200.0},   {SstvModeId::ROBOT_36, 150.0},    {SstvModeId::ROBOT_72, 300.0},
      {SstvModeId::MARTIN_2, 226.798}, {SstvModeId::MARTIN_1, 446.446},  {SstvModeId::SCOTTIE_2, 277.692},
      {SstvModeId::SCOTTIE_1, 428.22}, {SstvModeId::SCOTTIE_DX, 1050.3}, {SstvModeId::WRASSE_SC2_180, 711.0225},
      {SstvModeId::PD_50, 388.16},     {SstvModeId::PD_90, 703.04},      {SstvModeId::PD_160, 804.416},
      {SstvModeId::PD_290, 937.28},    {SstvModeId::PD_120, 508.48},     {SstvModeId::PD_180, 754.24},
      {SstvModeId::PD_240, 1000.0}};
  // Guarantees one published period per table entry by count.
  ASSERT_EQ(std::size(published), SstvMode::entries().size());
  for (const auto& [id, ms] : published) {
    const auto& m = SstvMode::of(id);
    // The 1 µs tolerance lets Martin 2's published 226.798 ms pass against its 226.7986 ms sum.
    EXPECT_NEAR(m.lineSeconds * 1000, ms, 0.001) << m.enumName;
    // Martin's last separator is the only tone that is not an event.
    const bool martin = id == SstvModeId::MARTIN_1 || id == SstvModeId::MARTIN_2;
    // Martin 1: 445.874 + 0.572 ms = 446.446 ms.
    EXPECT_NEAR((sumEvents(m) + (martin ? m.separatorSeconds : 0.0)) * 1000, ms, 0.001) << m.enumName;
  }
  EXPECT_DOUBLE_EQ(SstvMode::of(SstvModeId::SCOTTIE_1).pixelSeconds, 0.000432);
}

TEST(SstvModeTable, DecodableModesSortedByFrameTime) {
  // All 19 modes, in ascending frame time. For example, Scottie 2 (71.09 s) comes just before
  // Robot 72 (72 s).
  const auto& d = SstvMode::decodableModes();
  ASSERT_EQ(d.size(), 19u);
  const SstvModeId want[] = {
      SstvModeId::ROBOT_8_BW, SstvModeId::ROBOT_12_BW, SstvModeId::ROBOT_24_BW,    SstvModeId::ROBOT_24,
      SstvModeId::ROBOT_36,   SstvModeId::PD_50,       SstvModeId::MARTIN_2,       SstvModeId::SCOTTIE_2,
      SstvModeId::ROBOT_72,   SstvModeId::PD_90,       SstvModeId::SCOTTIE_1,      SstvModeId::MARTIN_1,
      SstvModeId::PD_120,     SstvModeId::PD_160,      SstvModeId::WRASSE_SC2_180, SstvModeId::PD_180,
      SstvModeId::PD_240,     SstvModeId::SCOTTIE_DX,  SstvModeId::PD_290};
  for (std::size_t i = 0; i < d.size(); ++i) EXPECT_EQ(d[i]->id, want[i]) << i;
}
