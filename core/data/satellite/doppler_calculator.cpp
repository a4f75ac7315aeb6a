/*
 * Applies the first-order Doppler factor 1 - rangeRate / c to each frequency. Example: 145.8 MHz
 * at a range rate of +7000 m/s shifts by about -3404 Hz.
 */
#include "core/data/satellite/doppler_calculator.h"

namespace velkor::data::satellite {

double DopplerCalculator::dopplerShiftHz(double baseFrequencyHz, double rangeRateMps) {
  return -rangeRateMps * baseFrequencyHz / SPEED_OF_LIGHT_MPS;
}

std::pair<double, double> DopplerCalculator::dopplerFrequencies(double downlinkHz, double uplinkHz,
                                                                double rangeRateMps) {
  return {downlinkHz - rangeRateMps * downlinkHz / SPEED_OF_LIGHT_MPS,
          uplinkHz - uplinkHz * rangeRateMps / SPEED_OF_LIGHT_MPS};
}

}  // namespace velkor::data::satellite
