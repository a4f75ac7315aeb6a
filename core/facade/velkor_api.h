#pragma once
// VelkorApi: the one object through which the app reaches the core. Synchronous operations
// answer directly; asynchronous ones call their callback with a snapshot whose `error` text
// replaces any failure. Nothing is thrown across it except by zone(), which passes the
// locator's argument error on to its caller.
//
// Threads: the network operations and installHttpTransport of one instance run on one
// thread, the one its transport calls back on (the app gives the element-set downloads a
// thread of their own, so their answers are parsed off its GUI thread). The orbit, table,
// name and category operations keep no state and may run on any number of threads at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/satellite/predict/tle_elements.h"
#include "core/data/satellite/tle/tle_record.h"
#include "core/facade/facade_snapshots.h"
#include "core/shared/amsat_status.h"
#include "core/shared/hitokoto.h"
#include "core/shared/net/http_transport.h"
#include "core/shared/net/service_hosts.h"
#include "core/shared/satellite_category.h"
#include "core/shared/transmitter.h"
#include "core/shared/weather_api.h"

namespace velkor::data::satellite::tle {
class TleRepository;
}

namespace velkor::facade {

// The elements of [name, line1, line2] (later entries ignored), or nullopt when there are
// fewer than three texts or the set is malformed.
std::optional<data::satellite::predict::TleElements> parseTleOrNull(std::span<const std::string> tle);

class VelkorApi {
 public:
  // Fewest records an "active" answer must hold to be used, and the size from which a
  // merged catalogue counts as complete.
  static constexpr std::int32_t MIN_ACTIVE_COUNT = 10000;
  // How long a downloaded element-set group is answered from memory (six hours).
  static constexpr std::int64_t TLE_TTL_MS = 21600000;
  // Look-back of every pass search for a pass already in progress (six hours).
  static constexpr std::int64_t PASS_LOOKBACK_MS = 21600000;
  static constexpr std::int64_t HOUR_MS = 3600000;
  // Gap after a pass before the search for the next one starts.
  static constexpr std::int64_t PASS_GAP_MS = 60000;
  // Most steps of one ground track (so at most MAX_TRACK_STEPS + 1 samples).
  static constexpr std::int64_t MAX_TRACK_STEPS = 2000;
  // Window of the AMSAT status reports, hours.
  static constexpr std::int32_t AMSAT_REPORT_HOURS = 24;

  static constexpr const char* NO_TRANSPORT_TLE_ERROR = "未安装网络实现：请先调用 installHttpTransport";

  using TleListCallback = std::function<void(const TleListSnapshot&)>;

  // The process-wide instance, created on first use and never destroyed.
  static VelkorApi& shared();

  // Tests and tools may make their own instance; `hosts` points the clients elsewhere.
  explicit VelkorApi(shared::net::ServiceHosts hosts = {});
  ~VelkorApi();
  VelkorApi(const VelkorApi&) = delete;
  VelkorApi& operator=(const VelkorApi&) = delete;

  // ---- Transport and element sets ---------------------------------------------------------

  // Replaces the transport and builds a fresh element-set chain; groups cached by an earlier
  // chain are dropped. A null transport leaves the facade as before any installation.
  void installHttpTransport(std::shared_ptr<shared::net::HttpTransport> transport);

  // One group by its wire name (trimmed, any case; an unknown name loads "amateur"). One
  // answer, always final and never complete.
  void fetchTles(std::string_view group, bool forceRefresh, std::int64_t nowMs, TleListCallback callback);

  // "amateur", "satnogs" and "active", merged by catalogue number (the earlier group wins).
  // Three answers with a transport (after "amateur", after "satnogs", then the final one,
  // the only one with isFinal set), one without. An "active" answer without error but with
  // fewer than MIN_ACTIVE_COUNT records is refused: it is noted in `error` and the group
  // contributes the last good records the repository still holds, if any.
  void fetchCatalog(bool forceRefresh, std::int64_t nowMs, TleListCallback callback);

  // ---- Network services ---------------------------------------------------------------------
  // One callback each, exactly once. Without a transport it runs at once, before the call
  // returns, with the error "未安装网络实现". Failures of the services arrive in `error`.

  // The AMSAT status reports of the last AMSAT_REPORT_HOURS hours.
  void fetchAmsatStatus(std::function<void(const shared::AmsatStatusSnapshot&)> callback);
  void fetchTransmitters(std::function<void(const shared::TransmitterSnapshot&)> callback);
  void fetchDailyQuote(std::function<void(const shared::DailyQuoteSnapshot&)> callback);
  // `apiKey` is passed on unchanged; it never appears in an error text.
  void fetchWeather(double latitude, double longitude, std::string_view apiKey,
                    std::function<void(const shared::WeatherSnapshot&)> callback);

  // ---- Positions, tracks and passes (reentrant) ----------------------------------------------
  // `tle` is [name, line1, line2]; the observer is in degrees and metres. An unusable set
  // gives nullopt or an empty list; nothing throws for bad element sets or limits.

  static bool isValidTle(std::span<const std::string> tle);
  static std::optional<PositionSnapshot> satellitePosition(std::span<const std::string> tle, double latitude,
                                                           double longitude, double altitudeM, std::int64_t atMs);
  // Samples fromMs, fromMs + step, … up to toMs; empty when the step is below 1 s, the
  // interval is not positive or it spans more than MAX_TRACK_STEPS steps.
  static std::vector<PositionSnapshot> satelliteTrack(std::span<const std::string> tle, double latitude,
                                                      double longitude, double altitudeM, std::int64_t fromMs,
                                                      std::int64_t toMs, std::int32_t stepSeconds);
  // Passes in time order within searchHours of fromMs, the first possibly in progress.
  static std::vector<PassSnapshot> nextPasses(std::span<const std::string> tle, double latitude, double longitude,
                                              double altitudeM, std::int64_t fromMs, std::int32_t searchHours,
                                              std::int32_t maxCount);
  static std::optional<PassSnapshot> nextPass(std::span<const std::string> tle, double latitude, double longitude,
                                              double altitudeM, std::int64_t fromMs, std::int32_t searchHours);
  // The next pass of each satellite that can reach the observer: passes in progress first,
  // then by AOS; equal keys keep the order of `tles`. At most maxCount entries.
  static std::vector<SatelliteNextPass> nextPassesAcrossSatellites(
      std::span<const data::satellite::tle::TleRecord> tles, double latitude, double longitude, double altitudeM,
      std::int64_t fromMs, std::int32_t searchHours, std::int32_t maxCount);

  // ---- Catalogue tables and names ---------------------------------------------------------

  // Tier 1 (exact) to 4 (substring) of a search text against a name, or -1 for no match.
  static std::int32_t nameMatchTier(std::string_view query, std::string_view name);
  // Mode lists travel as one text joined with "," (no space); "" for an unknown number.
  static std::string satelliteModes(std::int32_t norad);
  static std::string allSatelliteModes();
  // The comma-separated active modes (pieces trimmed, blanks dropped), then the built-in ones.
  static std::string effectiveModes(std::int32_t norad, std::string_view activeRadioModes);
  static std::string amsatStatusName(std::int32_t norad);

  // ---- Categories: JSON text in, JSON text out ------------------------------------------------
  // A blank or unreadable text is taken as the empty configuration; nothing here fails.

  static shared::SatelliteCategoryConfig parseCategoryConfig(std::string_view text);
  // A blank id gets a generated one: "user-" + monotonic ms + "-" + random, both base 36.
  static std::string categoryAdd(std::string_view configJson, std::string_view name, std::string_view id);
  static std::string categoryRemove(std::string_view configJson, std::string_view categoryId);
  static std::string categoryRename(std::string_view configJson, std::string_view categoryId, std::string_view newName);
  static std::string categoryToggleAssignment(std::string_view configJson, std::int32_t catalogNumber,
                                              std::string_view categoryId);
  static std::string categoryToggleReminder(std::string_view configJson, std::int32_t catalogNumber);
  static std::string categoryConfigToJson(std::string_view configJson);
  // The ids as a JSON array of strings.
  static std::string categoryIdsOf(std::string_view configJson, std::int32_t catalogNumber);
  static std::int32_t categorySatelliteCount(std::string_view configJson, std::string_view categoryId);

  // ---- Zone and version -------------------------------------------------------------------

  // Throws std::invalid_argument "纬度必须在 -90 到 90 之间" / "经度必须在 -180 到 180 之间"
  // for a position out of range or NaN: the one operation that raises.
  static ZoneSnapshot zone(double latitude, double longitude);
  static std::string version();

 private:
  shared::net::ServiceHosts hosts_;
  std::shared_ptr<shared::net::HttpTransport> httpTransport_;
  std::shared_ptr<data::satellite::tle::TleRepository> tleRepository_;
};

}  // namespace velkor::facade
