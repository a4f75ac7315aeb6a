/*
 * Keeps the latest weather for a position, fetched through an injected Fetcher with the key from
 * KeySource and times from Clock. refresh() drops repeated, overlapping and keyless calls, then
 * starts a fetch whose callback queues apply() onto the application's thread; apply() updates the
 * fields and emits changed(), after which summary() and nowVariant() reflect them. The shared
 * instance forwards each fetch to whatever fetcher setSharedFetcher() installed.
 */
#include "app/platform/weather_store.h"

#include <cmath>

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include "app/platform/service_config.h"

namespace velkor::app {

const QString WeatherStore::MISSING_KEY = QStringLiteral("未配置高德 Web Key（AMAP_WEB_KEY）");

namespace {

WeatherStore::Fetcher& sharedFetcher() {
  static WeatherStore::Fetcher fetcher;
  return fetcher;
}

}  // namespace

WeatherStore::WeatherStore(Fetcher fetcher, KeySource key, Clock clock, QObject* parent)
    : QObject(parent), fetcher_(std::move(fetcher)), key_(std::move(key)), clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

WeatherStore& WeatherStore::shared() {
  static WeatherStore* instance = new WeatherStore(
      [](double lat, double lon, const QString& key, Done done) {
        // Looked up at every call, so a fetcher installed after shared() was first used is still
        // picked up; without one, the failure still goes through done and is applied later.
        if (const Fetcher& f = sharedFetcher()) {
          f(lat, lon, key, std::move(done));
        } else {
          done({std::nullopt, QStringLiteral("未安装网络实现")});
        }
      },
      [] { return AmapKey::web(); });
  return *instance;
}

void WeatherStore::setSharedFetcher(Fetcher fetcher) { sharedFetcher() = std::move(fetcher); }

void WeatherStore::refresh(double latitude, double longitude, bool force) {
  // Skipped only when not forced, the last successful fetch is younger than THROTTLE_MS and both
  // coordinates moved less than THROTTLE_DEGREES; only successes set the time and position
  // measured from.
  if (!force && lastFetchMs_ && lastLatitude_ && lastLongitude_ && clock_() - *lastFetchMs_ < THROTTLE_MS &&
      std::abs(latitude - *lastLatitude_) < THROTTLE_DEGREES &&
      std::abs(longitude - *lastLongitude_) < THROTTLE_DEGREES) {
    return;
  }
  // One fetch at a time: a call made while loading is dropped, forced or not, and the pending
  // fetch's position wins.
  if (isLoading_) return;
  const QString key = key_();
  if (key.isEmpty()) {
    error_ = MISSING_KEY;
    emit changed();
    return;
  }
  isLoading_ = true;
  error_.reset();
  emit changed();
  // If the store is deleted before the answer arrives, the answer is dropped.
  QPointer<WeatherStore> self(this);
  fetcher_(latitude, longitude, key, [self, latitude, longitude](WeatherResult result) {
    // Always applied on the main thread, never inside the call that started it.
    QMetaObject::invokeMethod(
        qApp,
        [self, result = std::move(result), latitude, longitude] {
          if (self) self->apply(result, latitude, longitude);
        },
        Qt::QueuedConnection);
  });
}

void WeatherStore::apply(const WeatherResult& result, double latitude, double longitude) {
  isLoading_ = false;
  // A failure keeps the previous city, now_ and daily_, so summary() goes on showing the old
  // weather rather than the error.
  if (!result.info) {
    error_ = result.error.value_or(QStringLiteral("天气获取失败"));
  } else {
    city_ = result.info->cityName;
    now_ = result.info->now;
    daily_ = result.info->daily;
    error_.reset();
    lastFetchMs_ = clock_();
    lastLatitude_ = latitude;
    lastLongitude_ = longitude;
  }
  emit changed();
}

QString WeatherStore::summary() const {
  if (now_) {
    QStringList parts;
    if (!city_.isEmpty()) parts << city_;
    parts << now_->temp + QStringLiteral("°C") << now_->text;
    if (!now_->windDir.isEmpty()) {
      parts << (now_->windPower.isEmpty() ? now_->windDir
                                          : now_->windDir + " " + now_->windPower + QStringLiteral("级"));
    }
    if (!now_->humidity.isEmpty()) parts << QStringLiteral("湿度 ") + now_->humidity + "%";
    return parts.join(QStringLiteral(" · "));
  }
  if (error_) return *error_;
  return isLoading_ ? QStringLiteral("天气加载中…") : QStringLiteral("天气不可用");
}

QVariant WeatherStore::nowVariant() const {
  if (!now_) return {};
  return QVariantMap{{"temp", now_->temp},           {"text", now_->text},         {"windDir", now_->windDir},
                     {"windPower", now_->windPower}, {"humidity", now_->humidity}, {"reportTime", now_->reportTime}};
}

QString DailyQuote::forDate(const QDate& date) {
  static const char* const QUOTES[8] = {
      "73，愿传播常在。", "天线越好，运气越好。", "听见不等于通联，通联需要耐心。", "QRP 也能通全球。",
      "守听是美德。",     "传播来了，别错过。",   "每一次 CQ 都是一次可能。",       "把噪声当地址，把信号当朋友。",
  };
  // Example: day 1 and an invalid date both pick index 1 and day 8 picks index 0, so the quotes
  // repeat every eight days of the year.
  const int ordinal = date.isValid() ? date.dayOfYear() : 1;
  return QString::fromUtf8(QUOTES[ordinal % 8]);
}

QString DailyQuote::today() { return forDate(QDate::currentDate()); }

}  // namespace velkor::app
