#pragma once
// Six-character Maidenhead locators (field, square, subsquare) and their inverse.
// Pure functions, safe on any thread. Out-of-range or malformed input throws
// std::invalid_argument with a Chinese message naming the range or the offending character.

#include <string>
#include <string_view>
#include <utility>

namespace velkor::data::zone::MaidenheadCalculator {

// Locator of a position in degrees; exactly ±90 / ±180 are accepted, NaN is not.
std::string calculate(double latitude, double longitude);

// Centre of the locator's subsquare as (latitude, longitude). Needs at least six characters;
// anything after the sixth is ignored. Letter case does not matter.
std::pair<double, double> decode(std::string_view locator);

}  // namespace velkor::data::zone::MaidenheadCalculator
