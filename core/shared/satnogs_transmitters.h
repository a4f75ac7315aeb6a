#pragma once
// Client of the transmitter list: our mirror first, then the SatNOGS DB service; the first
// source that yields at least one usable channel wins. Answers exactly once through its
// callback, with every source's failure when all fail; never throws.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/shared/mini_json.h"
#include "core/shared/net/http_transport.h"
#include "core/shared/net/service_hosts.h"
#include "core/shared/transmitter.h"

namespace velkor::shared {

struct SatnogsTransmitters {
  using Callback = std::function<void(const TransmitterSnapshot&)>;

  static constexpr std::int32_t TIMEOUT_MS = 60000;
  static constexpr std::string_view MIRROR_PATH = "/tle/transmitters.json";
  static constexpr std::string_view SATNOGS_PATH = "/api/transmitters/?format=json";

  static std::string mirrorUrl(const net::ServiceHosts& hosts = {});  // on the element-set mirror host
  static std::string url(const net::ServiceHosts& hosts = {});        // the SatNOGS DB service
  // The sources in the order they are tried.
  static std::vector<std::string> sources(const net::ServiceHosts& hosts = {});

  static void fetch(const std::shared_ptr<net::HttpTransport>& transport, Callback callback,
                    const net::ServiceHosts& hosts = {});
  // Tries the given sources in order ("没有可用的转发器数据源" when there are none).
  static void fetchFrom(const std::shared_ptr<net::HttpTransport>& transport, std::vector<std::string> sources,
                        Callback callback);

  // Throws MiniJson::Error when the text is not a JSON array.
  static std::vector<Transmitter> parse(std::string_view json);

  // Field conversions of the list: a number, or a text that reads as one.
  static std::optional<double> optDouble(const MiniJson::Value* value);
  // A boolean, or the text "true"/"false" in any case.
  static std::optional<bool> optBoolean(const MiniJson::Value* value);
  // Trimmed, brackets removed; absent when blank or "null".
  static std::optional<std::string> cleanField(const std::string* text);
};

}  // namespace velkor::shared
