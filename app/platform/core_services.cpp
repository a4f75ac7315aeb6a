/*
 * Adapts the shared core to the app's stores. Core snapshots with std::string fields become Qt
 * result values, and fetchers wrap the core's weather and quote clients so their completions
 * arrive as those values. weatherFetcher and quoteFetcher call the clients directly with a given
 * transport and service address. installHttpTransport instead hands the transport to the facade
 * singleton and routes both stores' shared fetchers through it.
 */
#include "app/platform/core_services.h"

#include "core/facade/velkor_api.h"
#include "core/shared/hitokoto.h"
#include "core/shared/net/http_transport.h"
#include "core/shared/weather_api.h"

namespace velkor::app {

namespace {

// Decodes the core's UTF-8 std::string into a QString.
QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Error and info are copied independently, so a result may carry both, either or neither; with no
// info the result's info stays empty.
WeatherResult toWeatherResult(const shared::WeatherSnapshot& snapshot) {
  WeatherResult result;
  if (snapshot.error) result.error = q(*snapshot.error);
  if (snapshot.info) {
    const shared::WeatherInfo& info = *snapshot.info;
    WeatherInfoData data;
    data.cityName = q(info.cityName);
    data.now = {q(info.now.temp),      q(info.now.text),     q(info.now.windDir),
                q(info.now.windPower), q(info.now.humidity), q(info.now.reportTime)};
    for (const shared::WeatherDay& d : info.daily) {
      data.daily.append({q(d.date), q(d.week), q(d.dayWeather), q(d.nightWeather), q(d.dayTemp), q(d.nightTemp),
                         q(d.dayWind), q(d.nightWind), q(d.dayPower), q(d.nightPower)});
    }
    result.info = std::move(data);
  }
  return result;
}

QuoteResult toQuoteResult(const shared::DailyQuoteSnapshot& snapshot) {
  // Text and source are copied even when the snapshot also reports an error; the store decides
  // what to keep.
  QuoteResult result{q(snapshot.text), q(snapshot.from), std::nullopt};
  if (snapshot.error) result.error = q(*snapshot.error);
  return result;
}

// The view is copied into an owned string because the returned fetcher outlives this call; `done`
// is moved into the core's callback and runs on whatever thread the core completes on.
WeatherStore::Fetcher weatherFetcher(std::shared_ptr<shared::net::HttpTransport> transport, std::string_view base) {
  return [transport = std::move(transport), base = std::string(base)](double latitude, double longitude,
                                                                      const QString& key, WeatherStore::Done done) {
    shared::WeatherApi::fetch(
        transport, latitude, longitude, key.toStdString(),
        [done = std::move(done)](const shared::WeatherSnapshot& s) { done(toWeatherResult(s)); }, base);
  };
}

DailyQuoteStore::Fetcher quoteFetcher(std::shared_ptr<shared::net::HttpTransport> transport, std::string_view url) {
  return [transport = std::move(transport), url = std::string(url)](DailyQuoteStore::Done done) {
    shared::Hitokoto::fetch(
        transport, [done = std::move(done)](const shared::DailyQuoteSnapshot& s) { done(toQuoteResult(s)); }, url);
  };
}

void installHttpTransport(std::shared_ptr<shared::net::HttpTransport> transport) {
  // The facade gets the transport first; the shared fetchers installed below call the facade on
  // each fetch, so every fetch goes out through this transport.
  facade::VelkorApi::shared().installHttpTransport(std::move(transport));
  WeatherStore::setSharedFetcher([](double latitude, double longitude, const QString& key, WeatherStore::Done done) {
    facade::VelkorApi::shared().fetchWeather(
        latitude, longitude, key.toStdString(),
        [done = std::move(done)](const shared::WeatherSnapshot& s) { done(toWeatherResult(s)); });
  });
  DailyQuoteStore::setSharedFetcher([](DailyQuoteStore::Done done) {
    facade::VelkorApi::shared().fetchDailyQuote(
        [done = std::move(done)](const shared::DailyQuoteSnapshot& s) { done(toQuoteResult(s)); });
  });
}

}  // namespace velkor::app
