#pragma once
// Downloads one element-set group: tries the group's addresses in order through the
// installed transport and parses the first answer that holds at least one usable set.
// Calls back exactly once (inside fetch when the transport answers at once); never throws.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/satellite/tle/tle_endpoints.h"
#include "core/data/satellite/tle/tle_record.h"
#include "core/shared/net/http_transport.h"

namespace velkor::data::satellite::tle {

struct TleFetchOutcome {
  std::vector<TleRecord> records;    // empty on failure
  std::optional<std::string> error;  // absent exactly when the download succeeded

  bool operator==(const TleFetchOutcome&) const = default;
};
std::string toString(const TleFetchOutcome& outcome);

class TleClient {
 public:
  using Callback = std::function<void(const TleFetchOutcome&)>;

  static constexpr std::int32_t DEFAULT_TIMEOUT_MS = 15000;
  static constexpr const char* NO_ADDRESS_ERROR = "没有可用的 TLE 地址";
  static constexpr const char* NOTHING_PARSED = "响应里没有可解析的 TLE";

  TleClient(std::shared_ptr<shared::net::HttpTransport> http, TleEndpoints endpoints)
      : http_(std::move(http)), endpoints_(std::move(endpoints)) {}

  const TleEndpoints& endpoints() const { return endpoints_; }

  // Every address gets the full timeoutMs. When all fail, the error is one
  // "url → reason" per address joined with "；".
  void fetch(TleGroup group, std::int32_t timeoutMs, Callback callback) const;

 private:
  std::shared_ptr<shared::net::HttpTransport> http_;
  TleEndpoints endpoints_;
};

}  // namespace velkor::data::satellite::tle
