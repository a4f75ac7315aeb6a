#pragma once
// Trying several addresses in order until one answers usably: the pattern of every client
// that has a mirror and a fallback. Each failed address leaves "url → reason"; `done` runs
// exactly once, with the first usable result or with none and every address's reason.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/shared/net/http_transport.h"

namespace velkor::shared::net {

// A usable result, or the reason why this answer gives none.
template <typename Result>
using SourceReading = std::variant<Result, std::string>;

template <typename Result>
struct SourceChain {
  std::shared_ptr<HttpTransport> transport;
  std::vector<std::string> urls;
  std::int32_t timeoutMs = 0;
  std::function<SourceReading<Result>(const HttpResponse&)> read;
  std::function<void(std::optional<Result>, const std::vector<std::string>& errors)> done;
  std::vector<std::string> errors;
};

template <typename Result>
void runSourceChain(std::shared_ptr<SourceChain<Result>> chain, std::size_t index = 0) {
  if (index >= chain->urls.size()) {
    chain->done(std::nullopt, chain->errors);
    return;
  }
  guardedGet(chain->transport, chain->urls[index], chain->timeoutMs, [chain, index](const HttpResponse& response) {
    SourceReading<Result> reading = chain->read(response);
    if (reading.index() == 0) {
      chain->done(std::move(std::get<0>(reading)), chain->errors);
      return;
    }
    chain->errors.push_back(chain->urls[index] + " → " + std::get<1>(reading));
    runSourceChain(chain, index + 1);
  });
}

// Starts a chain over `urls`, each request with the full timeoutMs.
template <typename Result>
void startSourceChain(std::shared_ptr<HttpTransport> transport, std::vector<std::string> urls, std::int32_t timeoutMs,
                      std::function<SourceReading<Result>(const HttpResponse&)> read,
                      std::function<void(std::optional<Result>, const std::vector<std::string>&)> done) {
  runSourceChain(std::make_shared<SourceChain<Result>>(
      SourceChain<Result>{std::move(transport), std::move(urls), timeoutMs, std::move(read), std::move(done), {}}));
}

// The reasons in address order, joined with a full-width semicolon.
inline std::string joinSourceErrors(const std::vector<std::string>& errors) {
  std::string out;
  for (const auto& e : errors) {
    if (!out.empty()) out += "；";
    out += e;
  }
  return out;
}

}  // namespace velkor::shared::net
