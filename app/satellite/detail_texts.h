#pragma once
// Texts of the satellite detail screen: header, live panel, pass countdown, Doppler and
// transceiver rows. Pure functions over the facade's records, no Qt objects, any thread.
// Numbers always use a full stop and no grouping, whatever the locale.

#include <optional>
#include <span>

#include <QString>

#include "core/facade/facade_snapshots.h"
#include "core/shared/transmitter.h"

namespace velkor::app::satellite {

using facade::PassSnapshot;
using facade::PositionSnapshot;
using shared::Transmitter;

inline constexpr double SPEED_OF_LIGHT_MPS = 299792458.0;
inline constexpr qint32 ISS_NORAD = 25544;

// The ISS always; any other satellite when one of its transmitters carries an SSTV mode.
bool supportsSstv(qint32 norad, std::span<const Transmitter> radios);

// The pass in progress, else the first one; none for an empty list.
std::optional<PassSnapshot> activePass(std::span<const PassSnapshot> passes);

// "%.1f°": look angles as the snapshot gives them, negative below the horizon.
QString angleText(double degrees);
// "%.2f°, %.2f°": signed decimal degrees, latitude first.
QString subpointText(double latitudeDeg, double longitudeDeg);
// "%.0f km".
QString kilometresText(double km);
// "%+.0f m/s": the sign always shown, positive while the distance grows.
QString rangeRateText(double metresPerSecond);

// Time to LOS during a pass, else to AOS: "1时2分5秒", "2分5秒", "即将 AOS", "即将出境".
QString countdownText(const PassSnapshot& pass, double nowSeconds);

inline constexpr const char16_t* NO_DATA_TEXT = u"数据不可用";
struct DopplerTexts {
  QString downlink;
  QString uplink;
};
// Both texts from the first transmitter with any frequency, each shifted by the range rate
// the way a signal on that frequency is shifted between satellite and ground.
DopplerTexts dopplerFrequencies(const std::optional<PositionSnapshot>& position, std::span<const Transmitter> radios);
// "%.3f MHz" of f shifted by the range rate.
QString dopplerText(qint64 frequencyHz, double rangeRateMps);

// "INV: " for an inverting transponder, then the name or "未命名转发器".
QString transmitterTitle(const Transmitter& transmitter);
int activeCount(std::span<const Transmitter> radios);

}  // namespace velkor::app::satellite
