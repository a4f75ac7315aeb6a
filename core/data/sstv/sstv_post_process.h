#pragma once
// Clean-up of a received picture (0xRRGGBB, row-major): repair of isolated flat dark
// dropout rows, a 3 × 3 median filter and a per-channel contrast stretch between the 0.5 %
// and 99.5 % points, each switched on by its own flag and run in that order.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velkor::data::sstv {

namespace SstvPostProcess {

struct Options {
  bool histogramStretch = false;
  bool medianFilter = false;
  bool repairBadLines = false;
  bool anyEnabled() const { return histogramStretch || medianFilter || repairBadLines; }
  bool operator==(const Options&) const = default;
};

inline constexpr Options NONE{};

std::string toString(const Options& o);

// The input unchanged when no option is set or the size is not positive; otherwise a new
// picture. pixels must hold at least width × height values.
std::vector<std::int32_t> process(std::span<const std::int32_t> pixels, int width, int height, const Options& options);

}  // namespace SstvPostProcess

}  // namespace velkor::data::sstv
