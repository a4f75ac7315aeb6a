#pragma once
// Client of the AMap web service: reverse geocoding, then live weather, then the forecast,
// three GETs one after the other through the installed transport. Calls back exactly once
// with the whole result or a Chinese error text, never with a partial result; never throws.
// The service key travels in the query; it never appears in an error text.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/shared/net/http_transport.h"

namespace velkor::shared {

// Live weather; every value is the service's text.
struct WeatherNow {
  std::string temp;
  std::string text;
  std::string windDir;
  std::string windPower;
  std::string humidity;
  std::string reportTime;

  bool operator==(const WeatherNow&) const = default;
};
std::string toString(const WeatherNow& now);

// One forecast day.
struct WeatherDay {
  std::string date;
  std::string week;
  std::string dayWeather;
  std::string nightWeather;
  std::string dayTemp;
  std::string nightTemp;
  std::string dayWind;
  std::string nightWind;
  std::string dayPower;
  std::string nightPower;

  bool operator==(const WeatherDay&) const = default;
};
std::string toString(const WeatherDay& day);

struct WeatherInfo {
  std::string cityName;
  WeatherNow now;
  std::vector<WeatherDay> daily;

  bool operator==(const WeatherInfo&) const = default;
};
std::string toString(const WeatherInfo& info);

// `info` present exactly when `error` is absent. fetchedAtMs is always 0: consumers keep
// their own fetch time.
struct WeatherSnapshot {
  std::optional<WeatherInfo> info;
  std::optional<std::string> error;
  std::int64_t fetchedAtMs = 0;

  bool operator==(const WeatherSnapshot&) const = default;
};
std::string toString(const WeatherSnapshot& snapshot);

struct WeatherApi {
  // Scheme and host of the AMap web service (a setting; pass another base to override).
  static constexpr std::string_view DEFAULT_BASE = "https://restapi.amap.com";
  static constexpr std::int32_t TIMEOUT_MS = 15000;

  // Invalid coordinates or a blank key answer synchronously without a request.
  static void fetch(const std::shared_ptr<net::HttpTransport>& transport, double latitude, double longitude,
                    const std::string& apiKey, std::function<void(const WeatherSnapshot&)> callback,
                    std::string_view base = DEFAULT_BASE);

  // Degrees with exactly six decimals, half-even: 116.3974 -> "116.397400", -0.0000004 -> "0.000000".
  static std::string formatCoord(double x);
  // base + "?" + key=value pairs joined by "&", values percent-encoded as UTF-8 (RFC 3986
  // unreserved characters kept).
  static std::string buildUrl(std::string_view base, const std::vector<std::pair<std::string, std::string>>& pairs);
};

}  // namespace velkor::shared
