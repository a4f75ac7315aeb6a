#include "core/data/zone/zone_resolver.h"

#include <algorithm>
#include <cmath>

#include "core/data/zone/maidenhead_calculator.h"
#include "core/shared/text/text.h"

namespace velkor::data::zone::ZoneResolver {
namespace {

namespace text = velkor::shared::text;

// Boxes overlap: a large continental box often holds smaller, more precise ones, which is
// why the smallest containing box decides rather than the first.
constexpr ZoneRegion REGIONS[] = {
    {-25, 25, -180, -120, 31, 61}, {-25, 25, -120, -80, 35, 11}, {-25, 25, -80, -30, 13, 12},
    {-25, 25, -30, 20, 36, 46},    {-25, 25, 142, 180, 27, 51},  {24, 72, -180, -50, 5, 8},
    {50, 72, -141, -52, 2, 75},    {18, 50, -125, -85, 4, 7},    {18, 50, -85, -66, 5, 8},
    {18, 30, -160, -154, 31, 61},  {51, 72, -179, -130, 1, 1},   {5, 19, -118, -59, 7, 11},
    {18, 24, -84, -71, 8, 11},     {14, 19, -95, -77, 10, 10},   {14, 29, -115, -88, 10, 10},
    {-56, 8, -82, -34, 11, 12},    {-24, 6, -80, -35, 11, 13},   {-56, -20, -75, -53, 12, 14},
    {-5, 7.5, -80, -75, 9, 11},    {-5, 12, -75, -60, 9, 11},    {-5, 2, -82, -75, 11, 12},
    {-18, -5, -82, -70, 10, 12},   {36, 71, -11, 40, 14, 27},    {50, 60, -8, 2, 14, 27},
    {43, 51, -5, 8, 14, 27},       {47, 55, 5, 15, 14, 28},      {36, 44, -10, 4, 14, 37},
    {39, 47, 6, 19, 15, 28},       {35, 42, 19, 30, 15, 28},     {55, 71, 5, 32, 16, 29},
    {55, 60, 20, 32, 15, 29},      {59, 70, 20, 45, 16, 29},     {50, 77, 40, 180, 16, 30},
    {50, 70, 60, 90, 17, 30},      {50, 70, 90, 120, 18, 31},    {50, 70, 120, 150, 19, 32},
    {50, 70, 150, 180, 19, 33},    {12, 42, 25, 63, 21, 39},     {24, 40, 34, 48, 20, 39},
    {38, 43, 26, 46, 20, 39},      {24, 40, 43, 63, 21, 40},     {-35, 38, -17, 52, 33, 44},
    {0, 38, -18, 12, 33, 46},      {4, 14, -4, 15, 35, 35},      {0, 18, 12, 32, 37, 47},
    {-35, 0, 12, 52, 38, 53},      {-35, 5, -18, 12, 36, 46},    {6, 37, 68, 97, 22, 41},
    {6, 37, 77, 90, 22, 41},       {26, 37, 60, 78, 21, 40},     {18, 54, 97, 122, 24, 44},
    {26, 40, 78, 97, 23, 42},      {20, 46, 122, 146, 25, 45},   {35, 43, 128, 146, 25, 45},
    {-11, 20, 95, 142, 26, 49},    {-11, 7, 95, 120, 28, 54},    {-11, 7, 120, 142, 28, 51},
    {-44, -10, 112, 155, 30, 55},  {-48, -34, 166, 179, 32, 60}, {-10, -1, 140, 155, 28, 51},
};
static_assert(std::size(REGIONS) == 60);

// Upper edges belong to a box, lower edges do not, except the south pole and the −180
// meridian, which no box could otherwise reach.
bool contains(const ZoneRegion& r, double lat, double lon) {
  const bool latOk = (r.minLat <= -90 ? lat >= r.minLat : lat > r.minLat) && lat <= r.maxLat;
  const bool lonOk = (r.minLon <= -180 ? lon >= r.minLon : lon > r.minLon) && lon <= r.maxLon;
  return latOk && lonOk;
}

double areaOf(const ZoneRegion& r) { return (r.maxLat - r.minLat) * (r.maxLon - r.minLon); }

}  // namespace

std::string toString(const ZoneRegion& r) {
  return "ZoneRegion(minLat=" + text::formatDouble(r.minLat) +
         ", maxLat=" + text::formatDouble(r.maxLat) + ", minLon=" + text::formatDouble(r.minLon) +
         ", maxLon=" + text::formatDouble(r.maxLon) + ", cqZone=" + std::to_string(r.cqZone) +
         ", ituZone=" + std::to_string(r.ituZone) + ")";
}

std::span<const ZoneRegion> regions() { return REGIONS; }

ZoneInfo resolve(double latitude, double longitude) {
  // Runs first so that an invalid position fails with the locator's message.
  std::string locator = MaidenheadCalculator::calculate(latitude, longitude);

  const ZoneRegion* best = nullptr;
  for (const auto& r : REGIONS) {
    if (contains(r, latitude, longitude) && (best == nullptr || areaOf(r) < areaOf(*best))) {
      best = &r;
    }
  }
  if (best != nullptr) return ZoneInfo{best->cqZone, best->ituZone, std::move(locator)};

  const double s = longitude + 180.0;
  const int cq = std::clamp(text::saturatingToInt32(std::floor(s / 9.0)) + 1, 1, 40);
  const int itu = std::clamp(text::saturatingToInt32(std::floor(s * 0.25)) + 1, 1, 90);
  return ZoneInfo{cq, itu, std::move(locator)};
}

}  // namespace velkor::data::zone::ZoneResolver
