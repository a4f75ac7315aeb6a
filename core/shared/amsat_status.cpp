/*
 * Fetches the AMSAT status summary and reduces its reports to one per satellite name. fetchSummary
 * builds the URL from the hosts and the hour window, then hands it to net::guardedGet with
 * TIMEOUT_MS. snapshotOf turns each response into either a list of summaries or an error text.
 * parseSummary keeps, for each name, the report with the highest report_count. Malformed entries
 * are skipped, and a missing data array yields an empty list rather than an error.
 */
#include "core/shared/amsat_status.h"

#include <utility>

#include "core/shared/mini_json.h"
#include "core/shared/ordered_map.h"
#include "core/shared/text/text.h"
#include "core/shared/text/text_form.h"

namespace velkor::shared {

std::string toString(const AmsatStatusSummary& summary) {
  return "AmsatStatusSummary(name=" + summary.name + ", status=" + summary.status + ")";
}

std::string toString(const AmsatStatusSnapshot& snapshot) {
  return "AmsatStatusSnapshot(summaries=" + text::listText(snapshot.summaries) +
         ", error=" + text::orNull(snapshot.error) + ")";
}

std::string AmsatStatus::summaryUrl(std::int32_t hours, const net::ServiceHosts& hosts) {
  return net::httpsUrl(hosts.amsat, "/status/api/v1/summary.php?hours=" + std::to_string(hours));
}

namespace {

// A transport error text is preferred over a message built from the HTTP status. Any exception
// thrown by parseSummary becomes an error text prefixed for the caller.
AmsatStatusSnapshot snapshotOf(const net::HttpResponse& response) {
  if (!response.isSuccess()) {
    return {{}, response.error.value_or("AMSAT status 请求失败：HTTP " + std::to_string(response.status))};
  }
  try {
    return {AmsatStatus::parseSummary(*response.body), std::nullopt};
  } catch (const std::exception& e) {
    return {{}, std::string("AMSAT 解析失败：") + e.what()};
  }
}

// A missing key or a non-string value gives "", which leads the caller to skip the entry.
std::string trimmedString(const MiniJson::Object& object, std::string_view key) {
  const MiniJson::Value* v = object.find(key);
  return v && v->asString() ? std::string(text::trim(*v->asString())) : std::string();
}

}  // namespace

void AmsatStatus::fetchSummary(const std::shared_ptr<net::HttpTransport>& transport, std::int32_t hours,
                               std::function<void(const AmsatStatusSnapshot&)> callback,
                               const net::ServiceHosts& hosts) {
  net::guardedGet(
      transport, summaryUrl(hours, hosts), TIMEOUT_MS,
      [callback = std::move(callback)](const net::HttpResponse& response) { callback(snapshotOf(response)); });
}

std::vector<AmsatStatusSummary> AmsatStatus::parseSummary(std::string_view json) {
  const MiniJson::Object root = MiniJson::readObject(json);
  const MiniJson::Value* data = root.find("data");
  // A missing or non-array data field is not an error here. It simply gives an empty list.
  if (data == nullptr || data->asArray() == nullptr) return {};

  struct Held {
    std::string report;
    std::int32_t count;
  };
  OrderedMap<std::string, Held> held;
  for (const MiniJson::Value& element : *data->asArray()) {
    const MiniJson::Object* object = element.asObject();
    if (object == nullptr) continue;
    std::string name = trimmedString(*object, "name");
    std::string report = trimmedString(*object, "report");
    const MiniJson::Value* countValue = object->find("report_count");
    const std::int32_t count =
        countValue && countValue->asNumber() ? text::saturatingToInt32(*countValue->asNumber()) : 0;
    // Entries whose name or report is blank after trimming are dropped before the count
    // comparison.
    if (name.empty() || report.empty()) continue;
    const Held* current = held.find(name);
    // A strictly higher count replaces the held report, so on a tie the earlier report stays. For
    // example, counts 3, 3, 5 for one name keep the third entry.
    if (current == nullptr || count > current->count) held.put(name, Held{std::move(report), count});
  }

  std::vector<AmsatStatusSummary> summaries;
  summaries.reserve(held.size());
  // Only the name and the chosen report go out. The count is used only for picking.
  for (const auto& [name, h] : held) summaries.push_back(AmsatStatusSummary{name, h.report});
  return summaries;
}

}  // namespace velkor::shared
