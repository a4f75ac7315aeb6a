// VelkorApi: the instance, the transport and the element-set loads. These run on the one
// thread where the instance's transport calls back.
#include "core/facade/velkor_api.h"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <utility>

#include "core/data/satellite/tle/tle_client.h"
#include "core/data/satellite/tle/tle_endpoints.h"
#include "core/data/satellite/tle/tle_repository.h"
#include "core/shared/satnogs_transmitters.h"

namespace velkor::facade {

namespace net = shared::net;
using data::satellite::tle::TleClient;
using data::satellite::tle::TleEndpoints;
using data::satellite::tle::TleGroup;
using data::satellite::tle::TleRecord;
using data::satellite::tle::TleRepository;
using data::satellite::tle::TleSnapshot;
using shared::AmsatStatus;
using shared::AmsatStatusSnapshot;
using shared::DailyQuoteSnapshot;
using shared::Hitokoto;
using shared::SatnogsTransmitters;
using shared::TransmitterSnapshot;
using shared::WeatherApi;
using shared::WeatherSnapshot;

namespace {

// Loading and merging order of the catalogue; the first two also make the partial answers.
constexpr std::array<TleGroup, 3> CATALOG_GROUPS = {TleGroup::AMATEUR, TleGroup::SATNOGS, TleGroup::ACTIVE};
// Partial answers merge only the first two slots, so "active", which is third, appears only in the
// final answer. A slot whose group has not answered yet is still empty and is skipped by the
// merge.
constexpr std::size_t PARTIAL_GROUP_COUNT = 2;

// Used when no repository exists. It is the single answer and already final, with no records, so a
// caller waiting for isFinal stops after it.
TleListSnapshot noTransportAnswer() {
  TleListSnapshot s;
  s.error = VelkorApi::NO_TRANSPORT_TLE_ERROR;
  s.isFinal = true;
  return s;
}

// One catalogue load: its own notes and results, shared by nobody else.
struct CatalogLoad {
  // Held per load, so a later installHttpTransport that replaces tleRepository_ does not change
  // which repository this load goes on with.
  std::shared_ptr<TleRepository> repository;
  bool forceRefresh = false;
  std::int64_t nowMs = 0;
  VelkorApi::TleListCallback callback;
  // Index of the next group to request. It is advanced before the request is made.
  std::size_t index = 0;
  // One slot per entry of CATALOG_GROUPS, in the same order, and empty until that group's callback
  // has run.
  std::array<std::optional<TleSnapshot>, CATALOG_GROUPS.size()> results;
  // Notes pile up across groups, and every answer, partial or final, carries all the notes
  // gathered so far.
  std::vector<std::string> errors;
};

// Merges the first groupCount slots in CATALOG_GROUPS order. The first group holding a catalogue
// number wins, because later duplicates fail seen.insert. For example, 25544 in both "amateur" and
// "active" keeps the amateur record. fetchedAtMs is the newest among contributing groups.
// fromCache is true only when at least one group contributed and every contributing group came
// from cache.
TleListSnapshot buildCatalogSnapshot(const CatalogLoad& load, std::size_t groupCount, bool complete) {
  std::size_t total = 0;
  // An upper bound for reserve, because duplicates are still counted here.
  for (std::size_t i = 0; i < groupCount; ++i) total += load.results[i] ? load.results[i]->records.size() : 0;
  std::vector<TleRecord> records;
  records.reserve(total);
  std::unordered_set<std::int32_t> seen;
  seen.reserve(total);
  std::int64_t newest = 0;
  bool allCached = true;
  bool used = false;
  for (std::size_t i = 0; i < groupCount; ++i) {
    const auto& snapshot = load.results[i];
    // Missing or empty groups are left out of newest and allCached, so they cannot turn fromCache
    // false or pull the time down.
    if (!snapshot || snapshot->records.empty()) continue;
    newest = std::max(newest, snapshot->fetchedAtMs);
    allCached = allCached && snapshot->fromCache;
    used = true;
    for (const auto& record : snapshot->records) {
      if (seen.insert(record.norad).second) records.push_back(record);
    }
  }
  TleListSnapshot answer;
  // A final merge of 9,800 distinct records still gets catalogComplete false even though isFinal
  // is true.
  answer.catalogComplete = complete && records.size() >= static_cast<std::size_t>(VelkorApi::MIN_ACTIVE_COUNT);
  answer.records = std::move(records);
  answer.fetchedAtMs = newest;
  answer.fromCache = used && allCached;
  if (!load.errors.empty()) {
    std::string joined;
    for (const auto& note : load.errors) {
      if (!joined.empty()) joined += "；";
      joined += note;
    }
    answer.error = std::move(joined);
  }
  answer.isFinal = complete;
  return answer;
}

// Declared ahead because onCatalogGroup and stepCatalog call each other.
void stepCatalog(const std::shared_ptr<CatalogLoad>& load);

// The same test backs the repository's keep predicate and the refusal note, so the two always
// agree on what a refused "active" answer is.
bool isRefusedActive(TleGroup group, std::size_t count) {
  return group == TleGroup::ACTIVE && count < static_cast<std::size_t>(VelkorApi::MIN_ACTIVE_COUNT);
}

// Stores one group's answer and moves on. A refused "active" set is swapped for the repository's
// cached copy, or for an empty snapshot. An errored group gets a note prefixed with its wire name,
// and its snapshot is stored as it came.
void onCatalogGroup(const std::shared_ptr<CatalogLoad>& load, std::size_t groupIndex, TleSnapshot snapshot) {
  const TleGroup group = CATALOG_GROUPS[groupIndex];
  if (!snapshot.error && isRefusedActive(group, snapshot.records.size())) {
    load->errors.push_back("active 仅 " + std::to_string(snapshot.records.size()) + " 条（< " +
                           std::to_string(VelkorApi::MIN_ACTIVE_COUNT) + "），已忽略");
    // The repository did not keep the refused set; like a failed download, the group
    // contributes the last good records it still holds, if any.
    snapshot = load->repository->cached(group).value_or(TleSnapshot{});
  } else if (snapshot.error) {
    load->errors.push_back(std::string(data::satellite::tle::wireName(group)) + "：" + *snapshot.error);
  }
  load->results[groupIndex] = std::move(snapshot);
  // Only "amateur" and "satnogs" produce a partial answer. After "amateur" the "satnogs" slot is
  // still empty, so the first partial holds only amateur records.
  if (group != TleGroup::ACTIVE) load->callback(buildCatalogSnapshot(*load, PARTIAL_GROUP_COUNT, false));
  // Requests the next group, or sends the final answer once all three are in.
  stepCatalog(load);
}

// Runs one group at a time. The final answer is sent only after the last group's callback has
// filled its slot.
void stepCatalog(const std::shared_ptr<CatalogLoad>& load) {
  if (load->index >= CATALOG_GROUPS.size()) {
    load->callback(buildCatalogSnapshot(*load, CATALOG_GROUPS.size(), true));
    return;
  }
  // Incremented before load, so a callback that runs at once and re-enters stepCatalog sees the
  // next group, not this one again.
  const std::size_t groupIndex = load->index++;
  // The lambda holds the shared_ptr, which keeps the load alive until the last group has answered.
  load->repository->load(
      CATALOG_GROUPS[groupIndex], load->forceRefresh, load->nowMs,
      [load, groupIndex](const TleSnapshot& snapshot) { onCatalogGroup(load, groupIndex, snapshot); });
}

}  // namespace

VelkorApi& VelkorApi::shared() {
  // Never destroyed: callbacks may still arrive while the process shuts down.
  static VelkorApi* const instance = new VelkorApi();
  // The function-local static is initialised once even with concurrent first calls.
  return *instance;
}

VelkorApi::VelkorApi(net::ServiceHosts hosts) : hosts_(std::move(hosts)) {}

VelkorApi::~VelkorApi() = default;

// Replaces the transport and builds a new client and repository on hosts_. Loads already running
// keep the old repository through their own pointer.
void VelkorApi::installHttpTransport(std::shared_ptr<net::HttpTransport> transport) {
  httpTransport_ = std::move(transport);
  if (!httpTransport_) {  // no transport: every load answers the no-transport text again
    tleRepository_.reset();
    return;
  }
  auto client = std::make_shared<TleClient>(httpTransport_, TleEndpoints::onHosts(hosts_));
  // An "active" answer too small to be the real group is not kept: it must not replace the
  // last good one nor be answered from memory as if it were good.
  tleRepository_ = std::make_shared<TleRepository>(
      std::move(client), TLE_TTL_MS,
      [](TleGroup group, const std::vector<TleRecord>& records) { return !isRefusedActive(group, records.size()); });
}

// The group name is mapped by tleGroupFromWireName. The answer is always final with
// catalogComplete false.
void VelkorApi::fetchTles(std::string_view group, bool forceRefresh, std::int64_t nowMs, TleListCallback callback) {
  if (!tleRepository_) {
    callback(noTransportAnswer());
    return;
  }
  tleRepository_->load(data::satellite::tle::tleGroupFromWireName(group), forceRefresh, nowMs,
                       [callback = std::move(callback)](const TleSnapshot& snapshot) {
                         callback(TleListSnapshot{snapshot.records, snapshot.fetchedAtMs, snapshot.fromCache,
                                                  snapshot.error, false, true});
                       });
}

// Each call starts its own CatalogLoad, so overlapping catalogue loads share no progress or notes.
void VelkorApi::fetchCatalog(bool forceRefresh, std::int64_t nowMs, TleListCallback callback) {
  if (!tleRepository_) {
    callback(noTransportAnswer());
    return;
  }
  auto load = std::make_shared<CatalogLoad>();
  load->repository = tleRepository_;
  load->forceRefresh = forceRefresh;
  load->nowMs = nowMs;
  load->callback = std::move(callback);
  stepCatalog(load);
}

// ---- Network services --------------------------------------------------------------------------

void VelkorApi::fetchAmsatStatus(std::function<void(const AmsatStatusSnapshot&)> callback) {
  // Without a transport, each network service answers at once with net::NO_TRANSPORT_ERROR and
  // never reaches its client.
  if (!httpTransport_) {
    callback(AmsatStatusSnapshot{{}, net::NO_TRANSPORT_ERROR});
    return;
  }
  AmsatStatus::fetchSummary(httpTransport_, AMSAT_REPORT_HOURS, std::move(callback), hosts_);
}

void VelkorApi::fetchTransmitters(std::function<void(const TransmitterSnapshot&)> callback) {
  if (!httpTransport_) {
    callback(TransmitterSnapshot{{}, net::NO_TRANSPORT_ERROR});
    return;
  }
  SatnogsTransmitters::fetch(httpTransport_, std::move(callback), hosts_);
}

void VelkorApi::fetchDailyQuote(std::function<void(const DailyQuoteSnapshot&)> callback) {
  if (!httpTransport_) {
    callback(DailyQuoteSnapshot{"", "", net::NO_TRANSPORT_ERROR});
    return;
  }
  Hitokoto::fetch(httpTransport_, std::move(callback));
}

void VelkorApi::fetchWeather(double latitude, double longitude, std::string_view apiKey,
                             std::function<void(const WeatherSnapshot&)> callback) {
  if (!httpTransport_) {
    callback(WeatherSnapshot{std::nullopt, net::NO_TRANSPORT_ERROR, 0});
    return;
  }
  WeatherApi::fetch(httpTransport_, latitude, longitude, std::string(apiKey), std::move(callback));
}

}  // namespace velkor::facade
