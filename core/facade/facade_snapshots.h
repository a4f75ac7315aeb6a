#pragma once
// The records through which VelkorApi answers the app: element-set loads, passes, positions
// and zones. The app keeps them as they arrive, so they hold plain values only and never the
// orbit model's internal records.
//
// Equality compares doubles by their bit patterns (a NaN equals the same NaN, 0.0 differs
// from -0.0), so a record that went through a cache compares equal to the one it came from.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/data/satellite/tle/tle_record.h"

namespace velkor::data::satellite::predict {
struct PropagatedPosition;
}
namespace velkor::data::satellite::pass {
struct SatellitePassWindow;
}
namespace velkor::data::zone {
struct ZoneInfo;
}

namespace velkor::facade {

// The answer of one element-set load (one group, or one stage of the merged catalogue).
struct TleListSnapshot {
  std::vector<data::satellite::tle::TleRecord> records;
  // Fetch time of the data; for a merged catalogue the newest of its groups; 0 when none.
  std::int64_t fetchedAtMs = 0;
  // Every group that contributed records came from memory, and at least one contributed.
  bool fromCache = false;
  std::optional<std::string> error;
  // Only the final answer of a catalogue load with at least 10 000 records.
  bool catalogComplete = false;
  // The last answer of its load: a caller can end its load on it even when the catalogue
  // is not complete (the large group failed or was refused).
  bool isFinal = false;

  bool operator==(const TleListSnapshot&) const = default;
};

struct PassSnapshot {
  std::int64_t aosMs = 0;
  std::int64_t losMs = 0;
  double maxElevationDeg = 0.0;
  std::int64_t maxElevationMs = 0;
  std::int32_t aosAzimuthDeg = 0;
  std::int32_t losAzimuthDeg = 0;
  // Whole seconds from AOS to LOS, truncated toward zero.
  std::int64_t durationSeconds = 0;
  // The satellite was already above the horizon when the search that found it started.
  bool isCurrentlyVisible = false;

  bool operator==(const PassSnapshot& o) const;
};

struct SatelliteNextPass {
  std::string name;  // never empty: the catalogue number when the record has no name
  std::int32_t norad = 0;
  PassSnapshot pass;

  bool operator==(const SatelliteNextPass&) const = default;
};

struct PositionSnapshot {
  std::int64_t timeMs = 0;
  double azimuthDeg = 0.0;
  double elevationDeg = 0.0;  // negative below the horizon
  double rangeKm = 0.0;
  double rangeRateMps = 0.0;  // positive while the distance grows
  double subLatitudeDeg = 0.0;
  double subLongitudeDeg = 0.0;
  double altitudeKm = 0.0;
  bool isAboveHorizon = false;

  bool operator==(const PositionSnapshot& o) const;
};

struct ZoneSnapshot {
  std::string grid;          // 6-character Maidenhead locator
  std::int32_t cqZone = 0;   // 0 when the resolver gives none
  std::int32_t ituZone = 0;  // 0 when the resolver gives none

  bool operator==(const ZoneSnapshot&) const = default;
};

std::string toString(const TleListSnapshot& s);
std::string toString(const PassSnapshot& s);
std::string toString(const SatelliteNextPass& s);
std::string toString(const PositionSnapshot& s);
std::string toString(const ZoneSnapshot& s);

// Hashes that agree with the equality above: fields combined as h = 31·h + field hash.
std::int32_t hashCode(const TleListSnapshot& s);
std::int32_t hashCode(const PassSnapshot& s);
std::int32_t hashCode(const SatelliteNextPass& s);
std::int32_t hashCode(const PositionSnapshot& s);
std::int32_t hashCode(const ZoneSnapshot& s);

// Degrees and metres per second from the propagator's radians and kilometres per second.
PositionSnapshot toPositionSnapshot(const data::satellite::predict::PropagatedPosition& position);
PassSnapshot toPassSnapshot(const data::satellite::pass::SatellitePassWindow& window);
ZoneSnapshot toZoneSnapshot(const data::zone::ZoneInfo& info);

// For unordered containers of snapshots: std::unordered_set<PassSnapshot, SnapshotHash>.
struct SnapshotHash {
  template <typename T>
  std::size_t operator()(const T& snapshot) const {
    return static_cast<std::size_t>(static_cast<std::uint32_t>(hashCode(snapshot)));
  }
};

}  // namespace velkor::facade
