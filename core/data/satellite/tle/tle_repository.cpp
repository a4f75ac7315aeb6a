/*
 * Serves groups from a shared map of immutable entries and falls back to the client when an entry
 * is missing, too old or a refresh is forced. The download callback holds the map through its own
 * shared pointer, so it can still write after the repository is gone. The entry seen at the start
 * of a load is what a failed download reports.
 */
#include "core/data/satellite/tle/tle_repository.h"

#include <utility>

#include "core/shared/text/text_form.h"

namespace velkor::data::satellite::tle {

std::string toString(const TleSnapshot& snapshot) {
  return "TleSnapshot(records=" + shared::text::listText(snapshot.records) +
         ", fetchedAtMs=" + std::to_string(snapshot.fetchedAtMs) +
         ", fromCache=" + (snapshot.fromCache ? "true" : "false") + ", error=" + shared::text::orNull(snapshot.error) +
         ")";
}

TleRepository::TleRepository(std::shared_ptr<TleClient> client, std::int64_t ttlMs, Acceptance accept)
    : client_(std::move(client)), ttlMs_(ttlMs), accept_(std::move(accept)), cache_(std::make_shared<Cache>()) {}

namespace {

template <typename Entry>
TleSnapshot fromEntry(const std::shared_ptr<const Entry>& entry, std::optional<std::string> error) {
  // Without an entry the snapshot carries only the error: no records, fetchedAtMs 0, fromCache
  // false.
  if (!entry) return TleSnapshot{{}, 0, false, std::move(error)};
  return TleSnapshot{entry->records, entry->fetchedAtMs, true, std::move(error)};
}

}  // namespace

std::optional<TleSnapshot> TleRepository::cached(TleGroup group) const {
  const auto it = cache_->find(group);
  if (it == cache_->end()) return std::nullopt;
  return fromEntry(it->second, std::nullopt);
}

void TleRepository::load(TleGroup group, bool forceRefresh, std::int64_t nowMs, Callback callback) {
  const auto it = cache_->find(group);
  // This entry is captured before the download, so a failure reports it even if another load
  // replaces the map entry meanwhile.
  std::shared_ptr<const Entry> held = it == cache_->end() ? nullptr : it->second;
  if (!forceRefresh && held) {
    const std::int64_t age = nowMs - held->fetchedAtMs;
    // Both bounds are inclusive. With ttlMs 21600000 and a fetch at 1000, a now of 21601000 gives
    // an age of 21600000, which is still served. A negative age falls through to a download.
    if (age >= 0 && age <= ttlMs_) {
      callback(fromEntry(held, std::nullopt));
      return;
    }
  }
  if (!client_) {
    // No download is attempted here; the held entry comes back with the error, whatever its age.
    callback(fromEntry(held, std::string(shared::net::NO_TRANSPORT_ERROR)));
    return;
  }
  const std::int32_t timeout = group == TleGroup::ACTIVE ? ACTIVE_TIMEOUT_MS : TleClient::DEFAULT_TIMEOUT_MS;
  client_->fetch(group, timeout,
                 [cache = cache_, accept = accept_, group, nowMs, held = std::move(held),
                  callback = std::move(callback)](const TleFetchOutcome& outcome) {
                   if (outcome.error) {
                     // The entry as it was when the load started, whatever its age.
                     callback(fromEntry(held, outcome.error));
                     return;
                   }
                   // The stored fetch time is nowMs from the start of the load, not the moment the
                   // answer arrived.
                   if (!accept || accept(group, outcome.records)) {
                     (*cache)[group] = std::make_shared<const Entry>(Entry{outcome.records, nowMs});
                   }
                   // The caller gets fromCache false and no error even when the acceptance test
                   // refused the records.
                   callback(TleSnapshot{outcome.records, nowMs, false, std::nullopt});
                 });
}

}  // namespace velkor::data::satellite::tle
