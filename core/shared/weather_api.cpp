/*
 * Turns a coordinate into current weather and a forecast through three chained requests: reverse
 * geocoding to an area code and a name, then live weather, then the forecast for that code. A
 * shared Chain carries the transport, key, base URL, callback and redactor. Every response lambda
 * captures the Chain, so it lives until the last step answers. Each step goes through guardedStep,
 * which returns the parsed value or calls back with a failure and ends the chain. Service values
 * are read as text through stringOf.
 */
#include "core/shared/weather_api.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "core/shared/mini_json.h"
#include "core/shared/text/text.h"
#include "core/shared/text/text_form.h"

namespace velkor::shared {
namespace {

using net::HttpResponse;
using Callback = std::function<void(const WeatherSnapshot&)>;

constexpr std::string_view REGEO_PATH = "/v3/geocode/regeo";
constexpr std::string_view WEATHER_PATH = "/v3/weather/weatherInfo";

// A failure carries no info, the message as its error, and 0 as fetchedAtMs.
WeatherSnapshot failure(std::string message) { return {std::nullopt, std::move(message), 0}; }

// A failure of a step, raised inside its parse guard.
struct StepError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Texts from outside (the transport's error, the service's info) may quote the request URL,
// whose query carries the key: show the URL without its query and mask the key itself.
struct Redactor {
  std::string key;

  std::string operator()(std::string message, const std::string& url) const {
    const std::size_t query = url.find('?');
    if (query != std::string::npos) {
      for (std::size_t at = message.find(url); at != std::string::npos; at = message.find(url, at + query)) {
        message.erase(at + query, url.size() - query);
      }
    }
    return text::maskSecret(std::move(message), key);
  }
};

std::string stringOf(const MiniJson::Value* value);

std::string compositeText(const MiniJson::Value& value) {
  if (const auto* array = value.asArray()) {
    return text::listText(*array, [](const MiniJson::Value& v) { return stringOf(&v); });
  }
  const std::string members =
      text::listText(*value.asObject(), [](const MiniJson::Member& m) { return m.key + "=" + stringOf(&m.value); });
  // listText gives "[a=1, b=x]"; its brackets become braces, so {"a":1,"b":"x"} reads "{a=1, b=x}"
  // and an empty object reads "{}".
  return "{" + members.substr(1, members.size() - 2) + "}";
}

// Any JSON value as the service's text: "[]" and "null" strings are empty, whole numbers
// print without a fraction.
std::string stringOf(const MiniJson::Value* value) {
  if (value == nullptr || value->isNull()) return {};
  if (const auto* s = value->asString()) return (*s == "[]" || *s == "null") ? std::string() : *s;
  if (const auto* d = value->asNumber()) {
    constexpr double TWO_POW_63 = 9223372036854775808.0;
    // Whole numbers within the int64 range print as integers (25.0 gives "25"), and the range test
    // keeps the cast defined. Others take formatDouble's form: 25.5 gives "25.5" and 1e20 gives
    // "1.0E20".
    if (std::floor(*d) == *d && *d >= -TWO_POW_63 && *d < TWO_POW_63) {
      return std::to_string(static_cast<std::int64_t>(*d));
    }
    return text::formatDouble(*d);
  }
  if (const auto* b = value->asBool()) return *b ? "true" : "false";
  // Only arrays and objects reach here.
  return compositeText(*value);
}

std::string stringOf(const MiniJson::Object& object, std::string_view key) { return stringOf(object.find(key)); }

std::string stringValue(const MiniJson::Object& object, std::string_view key) {
  const MiniJson::Value* v = object.find(key);
  // Unlike stringOf, a non-string value such as an array gives an empty text.
  return v && v->asString() ? *v->asString() : std::string();
}

const MiniJson::Object& requireObject(const MiniJson::Object& parent, std::string_view key, const char* error) {
  const MiniJson::Value* v = parent.find(key);
  if (v == nullptr || v->asObject() == nullptr) throw StepError(error);
  return *v->asObject();
}

// The service answers status "1" on success; otherwise its info text and code explain why.
void checkStatus(const MiniJson::Object& object) {
  // stringOf lets both a numeric 1 and the string "1" pass. Otherwise the thrown text is the info
  // followed by the code in parentheses, for example "X(10)", and an empty info takes a fixed
  // fallback text.
  if (stringOf(object, "status") == "1") return;
  std::string info = stringOf(object, "info");
  if (info.empty()) info = "未知错误";
  throw StepError(info + "(" + stringOf(object, "infocode") + ")");
}

// One step of the chain: the HTTP check, then `read` under the parse guard. Returns the
// read value, or calls back with the failure and returns nothing.
template <typename Read>
auto guardedStep(const HttpResponse& response, const char* httpText, const char* fallback, const std::string& url,
                 const Redactor& redact, const Callback& callback, Read read)
    -> std::optional<decltype(read(std::declval<const MiniJson::Object&>()))> {
  if (!response.isSuccess()) {
    // A transport error may quote the URL with its key, so it is redacted. Without one, the
    // message is httpText followed by the status code.
    callback(failure(response.error ? redact(*response.error, url) : httpText + std::to_string(response.status)));
    return std::nullopt;
  }
  std::string message;
  // read runs inside the try, so a StepError from checkStatus, requireObject or read lands in the
  // std::exception branch. An empty message or what() falls back to `fallback`.
  try {
    return read(MiniJson::readObject(*response.body));
  } catch (const MiniJson::Error& e) {
    message = e.message().value_or(fallback);
  } catch (const std::exception& e) {
    message = *e.what() != '\0' ? e.what() : fallback;
  }
  callback(failure(redact(std::move(message), url)));
  return std::nullopt;
}

struct Area {
  std::string adcode;
  std::string name;
};

Area readArea(const MiniJson::Object& root) {
  checkStatus(root);
  const auto& regeocode = requireObject(root, "regeocode", "regeo 缺少 regeocode");
  const auto& address = requireObject(regeocode, "addressComponent", "regeo 缺少 addressComponent");
  std::string adcode = stringValue(address, "adcode");
  if (adcode.empty()) throw StepError("adcode 为空");
  // Municipalities answer an empty array for "city": their name is the province's.
  const std::string city = stringValue(address, "city");
  // A city given as an array makes stringValue return empty, so the province is used.
  std::string name = (!city.empty() && city != "[]") ? city : stringValue(address, "province");
  if (name.empty()) throw StepError("城市名为空");
  return {std::move(adcode), std::move(name)};
}

WeatherNow readNow(const MiniJson::Object& root) {
  checkStatus(root);
  const MiniJson::Value* lives = root.find("lives");
  const MiniJson::Array* list = lives ? lives->asArray() : nullptr;
  if (list == nullptr || list->empty() || (*list)[0].asObject() == nullptr) throw StepError("lives 为空");
  const MiniJson::Object& live = *(*list)[0].asObject();
  return {stringOf(live, "temperature"), stringOf(live, "weather"),  stringOf(live, "winddirection"),
          stringOf(live, "windpower"),   stringOf(live, "humidity"), stringOf(live, "reporttime")};
}

std::vector<WeatherDay> readDays(const MiniJson::Object& root) {
  checkStatus(root);
  const MiniJson::Value* forecasts = root.find("forecasts");
  const MiniJson::Array* list = forecasts ? forecasts->asArray() : nullptr;
  if (list == nullptr || list->empty()) throw StepError("forecasts 为空");
  const MiniJson::Object* first = (*list)[0].asObject();
  const MiniJson::Value* casts = first ? first->find("casts") : nullptr;
  if (casts == nullptr || casts->asArray() == nullptr) throw StepError("casts 为空");
  std::vector<WeatherDay> days;
  // Non-object entries are skipped, so an empty casts array yields an empty forecast without
  // error.
  for (const MiniJson::Value& element : *casts->asArray()) {
    const MiniJson::Object* c = element.asObject();
    if (c == nullptr) continue;
    days.push_back({stringOf(*c, "date"), stringOf(*c, "week"), stringOf(*c, "dayweather"),
                    stringOf(*c, "nightweather"), stringOf(*c, "daytemp"), stringOf(*c, "nighttemp"),
                    stringOf(*c, "daywind"), stringOf(*c, "nightwind"), stringOf(*c, "daypower"),
                    stringOf(*c, "nightpower")});
  }
  return days;
}

// State carried from request to request.
struct Chain {
  std::shared_ptr<net::HttpTransport> transport;
  std::string key;
  std::string base;
  Callback callback;
  Redactor redact;

  // Live weather asks with "base" and the forecast with "all"; the key travels in the query.
  std::string weatherUrl(const std::string& adcode, const char* extensions) const {
    return WeatherApi::buildUrl(base + std::string(WEATHER_PATH),
                                {{"city", adcode}, {"key", key}, {"extensions", extensions}});
  }
};

void requestForecast(std::shared_ptr<Chain> chain, std::string adcode, std::string name, WeatherNow now) {
  const std::string url = chain->weatherUrl(adcode, "all");
  net::guardedGet(chain->transport, url, WeatherApi::TIMEOUT_MS,
                  [chain, url, name = std::move(name), now = std::move(now)](const HttpResponse& response) {
                    auto days = guardedStep(response, "天气预报失败：HTTP ", "天气预报解析失败", url, chain->redact,
                                            chain->callback, readDays);
                    if (!days) return;
                    chain->callback(WeatherSnapshot{WeatherInfo{name, now, std::move(*days)}, std::nullopt, 0});
                  });
}

void requestLive(std::shared_ptr<Chain> chain, Area area) {
  const std::string url = chain->weatherUrl(area.adcode, "base");
  net::guardedGet(chain->transport, url, WeatherApi::TIMEOUT_MS,
                  [chain, url, area = std::move(area)](const HttpResponse& response) {
                    auto now = guardedStep(response, "实时天气失败：HTTP ", "实时天气解析失败", url, chain->redact,
                                           chain->callback, readNow);
                    if (!now) return;
                    // Outside the guard: a later step's failure is never reported as this one's.
                    requestForecast(chain, area.adcode, area.name, std::move(*now));
                  });
}

}  // namespace

std::string toString(const WeatherNow& n) {
  return "WeatherNow(temp=" + n.temp + ", text=" + n.text + ", windDir=" + n.windDir + ", windPower=" + n.windPower +
         ", humidity=" + n.humidity + ", reportTime=" + n.reportTime + ")";
}

std::string toString(const WeatherDay& d) {
  return "WeatherDay(date=" + d.date + ", week=" + d.week + ", dayWeather=" + d.dayWeather +
         ", nightWeather=" + d.nightWeather + ", dayTemp=" + d.dayTemp + ", nightTemp=" + d.nightTemp +
         ", dayWind=" + d.dayWind + ", nightWind=" + d.nightWind + ", dayPower=" + d.dayPower +
         ", nightPower=" + d.nightPower + ")";
}

std::string toString(const WeatherInfo& i) {
  return "WeatherInfo(cityName=" + i.cityName + ", now=" + toString(i.now) + ", daily=" + text::listText(i.daily) + ")";
}

std::string toString(const WeatherSnapshot& s) {
  return "WeatherSnapshot(info=" + (s.info ? toString(*s.info) : std::string("null")) +
         ", error=" + text::orNull(s.error) + ", fetchedAtMs=" + std::to_string(s.fetchedAtMs) + ")";
}

std::string WeatherApi::formatCoord(double x) {
  // Rounds to millionths and prints the integer and six-digit fraction separately, with no
  // exponent. Example: -12.3456789 gives n = -12345679 and "-12.345679", while 0.000001 pads its
  // fraction "1" to "000001". Unsigned negation keeps even the int64 minimum defined.
  const std::int64_t n = text::saturatingToInt64(std::nearbyint(x * 1e6));
  const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  std::string fraction = std::to_string(magnitude % 1000000);
  fraction.insert(0, 6 - fraction.size(), '0');
  return (n < 0 ? "-" : "") + std::to_string(magnitude / 1000000) + "." + fraction;
}

std::string WeatherApi::buildUrl(std::string_view base, const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string url(base);
  url += '?';
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i > 0) url += '&';
    // Only values are percent-encoded, so "1.0,2.0" becomes "1.0%2C2.0".
    url += pairs[i].first + "=" + text::percentEncode(pairs[i].second);
  }
  return url;
}

void WeatherApi::fetch(const std::shared_ptr<net::HttpTransport>& transport, double latitude, double longitude,
                       const std::string& apiKey, std::function<void(const WeatherSnapshot&)> callback,
                       std::string_view base) {
  // Bad coordinates or a blank key are reported at once, before any request is made and before the
  // Chain exists.
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90 || std::fabs(longitude) > 180) {
    callback(failure("无效坐标: " + text::formatDouble(latitude) + "," + text::formatDouble(longitude)));
    return;
  }
  if (text::isBlank(apiKey)) {
    callback(failure("未配置高德 Web 服务 Key（AMapWebKey）"));
    return;
  }
  auto chain =
      std::make_shared<Chain>(Chain{transport, apiKey, std::string(base), std::move(callback), Redactor{apiKey}});
  // The location puts longitude first, then latitude.
  const std::string location = formatCoord(longitude) + "," + formatCoord(latitude);
  const std::string url = buildUrl(chain->base + std::string(REGEO_PATH), {{"location", location}, {"key", apiKey}});
  net::guardedGet(transport, url, TIMEOUT_MS, [chain, url](const HttpResponse& response) {
    auto area = guardedStep(response, "逆地理编码失败：HTTP ", "逆地理编码解析失败", url, chain->redact,
                            chain->callback, readArea);
    if (!area) return;
    requestLive(chain, std::move(*area));
  });
}

}  // namespace velkor::shared
