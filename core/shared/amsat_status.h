#pragma once
// Client of the AMSAT satellite status summary: what amateurs reported hearing in the last
// hours, reduced to one status per report name (the report with the highest count; on equal
// counts the first). Answers every outcome through its callback, exactly once; never throws.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/shared/net/http_transport.h"
#include "core/shared/net/service_hosts.h"

namespace velkor::shared {

struct AmsatStatusSummary {
  std::string name;    // the report name as the service writes it, never empty
  std::string status;  // the chosen report, never empty

  bool operator==(const AmsatStatusSummary&) const = default;
};
std::string toString(const AmsatStatusSummary& summary);

struct AmsatStatusSnapshot {
  std::vector<AmsatStatusSummary> summaries;
  std::optional<std::string> error;  // present exactly when the fetch failed

  bool operator==(const AmsatStatusSnapshot&) const = default;
};
std::string toString(const AmsatStatusSnapshot& snapshot);

struct AmsatStatus {
  static constexpr std::int32_t TIMEOUT_MS = 30000;

  static std::string summaryUrl(std::int32_t hours, const net::ServiceHosts& hosts = {});
  static void fetchSummary(const std::shared_ptr<net::HttpTransport>& transport, std::int32_t hours,
                           std::function<void(const AmsatStatusSnapshot&)> callback,
                           const net::ServiceHosts& hosts = {});
  // Throws MiniJson::Error when the text is not a JSON object.
  static std::vector<AmsatStatusSummary> parseSummary(std::string_view json);
};

}  // namespace velkor::shared
