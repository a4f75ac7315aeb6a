#pragma once
// One radio channel of a satellite, as the transmitter list gives it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::shared {

struct Transmitter {
  static constexpr std::string_view STATUS_ACTIVE = "active";
  static constexpr std::string_view STATUS_INACTIVE = "inactive";
  static constexpr std::string_view STATUS_FUTURE = "future";
  static constexpr std::string_view STATUS_UNKNOWN = "unknown";

  std::int32_t norad = 0;       // NORAD catalogue number, > 0 when parsed
  std::string name;             // channel label, never empty when parsed
  std::string mode;             // mode label, empty when the source gives none
  std::int64_t uplinkHz = 0;    // lower edge of the uplink, 0 when none
  std::int64_t downlinkHz = 0;  // lower edge of the downlink, 0 when none
  bool inverted = false;
  std::string status{STATUS_UNKNOWN};  // lower case

  bool isActive() const { return status == STATUS_ACTIVE; }
  bool operator==(const Transmitter&) const = default;
};
std::string toString(const Transmitter& transmitter);

struct TransmitterSnapshot {
  std::vector<Transmitter> transmitters;
  std::optional<std::string> error;  // present exactly when every source failed

  bool operator==(const TransmitterSnapshot&) const = default;
};
std::string toString(const TransmitterSnapshot& snapshot);

}  // namespace velkor::shared
