#pragma once
// Hands the app's HTTP transport to the shared core and points the weather and quote
// stores at the core's clients, converting the core's snapshots into the stores' values.

#include <memory>
#include <string_view>

#include "app/platform/daily_quote_store.h"
#include "app/platform/weather_store.h"

namespace velkor::shared {
struct WeatherSnapshot;
struct DailyQuoteSnapshot;
}  // namespace velkor::shared
namespace velkor::shared::net {
class HttpTransport;
}

namespace velkor::app {

// Once per process: every later network operation of the core (the facade, and through it
// the weather and quote stores) goes through `transport`.
void installHttpTransport(std::shared_ptr<shared::net::HttpTransport> transport);

WeatherResult toWeatherResult(const shared::WeatherSnapshot& snapshot);
QuoteResult toQuoteResult(const shared::DailyQuoteSnapshot& snapshot);

// Fetchers over the core's clients; `base` / `url` name the service (tests use a local one).
WeatherStore::Fetcher weatherFetcher(std::shared_ptr<shared::net::HttpTransport> transport, std::string_view base);
DailyQuoteStore::Fetcher quoteFetcher(std::shared_ptr<shared::net::HttpTransport> transport, std::string_view url);

}  // namespace velkor::app
