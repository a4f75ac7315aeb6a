#pragma once
// Element-set groups in memory: a group is answered from memory while it is at most ttlMs
// old (a fetch time in the future counts as stale) and no refresh is forced; otherwise it
// is downloaded, and a failed download answers the last good records with the error.
// The caller passes its clock (nowMs); nothing is read from a clock here.
//
// An acceptance test given at construction decides whether a downloaded group may be kept:
// an answer it refuses is still handed to the caller as downloaded (fromCache false, no
// error), so the caller can report it, but it neither enters the cache nor replaces the last
// good records, and the next load downloads again.
//
// Callbacks run exactly once: inside load for a cache hit or an immediate transport answer,
// otherwise on the transport's thread. Loads still in flight stay safe when the repository
// is destroyed (they then fill a cache nobody reads).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/satellite/tle/tle_client.h"
#include "core/data/satellite/tle/tle_record.h"

namespace velkor::data::satellite::tle {

// The answer of one load.
struct TleSnapshot {
  std::vector<TleRecord> records;
  std::int64_t fetchedAtMs = 0;  // when the data was fetched; 0 without data
  bool fromCache = false;        // the records come from memory
  std::optional<std::string> error;

  bool operator==(const TleSnapshot&) const = default;
};
std::string toString(const TleSnapshot& snapshot);

class TleRepository {
 public:
  using Callback = std::function<void(const TleSnapshot&)>;
  // True when a downloaded group may be cached.
  using Acceptance = std::function<bool(TleGroup group, const std::vector<TleRecord>& records)>;

  static constexpr std::int64_t DEFAULT_TTL_MS = 21600000;  // six hours
  static constexpr std::int32_t ACTIVE_TIMEOUT_MS = 90000;  // the large "active" group

  // Without an acceptance test every successful download is cached.
  TleRepository(std::shared_ptr<TleClient> client, std::int64_t ttlMs, Acceptance accept = {});

  void load(TleGroup group, bool forceRefresh, std::int64_t nowMs, Callback callback);

  // The group's held records as a from-cache snapshot, whatever their age; absent before the
  // group's first kept download.
  std::optional<TleSnapshot> cached(TleGroup group) const;

  std::int64_t ttlMs() const { return ttlMs_; }

 private:
  struct Entry {
    std::vector<TleRecord> records;
    std::int64_t fetchedAtMs;
  };
  // Entries are replaced whole, never changed, so a load can remember one cheaply.
  using Cache = std::map<TleGroup, std::shared_ptr<const Entry>>;

  std::shared_ptr<TleClient> client_;
  std::int64_t ttlMs_;
  Acceptance accept_;
  std::shared_ptr<Cache> cache_;
};

}  // namespace velkor::data::satellite::tle
