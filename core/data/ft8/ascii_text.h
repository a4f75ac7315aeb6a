#pragma once
// Small ASCII helpers of the FT8 text fields (only ' ' counts as padding there).

#include <string>
#include <string_view>

namespace velkor::data::ft8 {

inline std::string trimSpaces(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

}  // namespace velkor::data::ft8
