#pragma once
// Doppler-shifted frequencies from a range rate (positive while the distance grows).
// Pure functions; any thread.

#include <utility>

namespace velkor::data::satellite {

class DopplerCalculator {
 public:
  DopplerCalculator() = delete;

  static constexpr double SPEED_OF_LIGHT_MPS = 299792458.0;

  // The shift of baseFrequencyHz: negative while the satellite recedes.
  static double dopplerShiftHz(double baseFrequencyHz, double rangeRateMps);
  // (downlink, uplink), both scaled by 1 - rangeRate / c.
  static std::pair<double, double> dopplerFrequencies(double downlinkHz, double uplinkHz, double rangeRateMps);
};

}  // namespace velkor::data::satellite
