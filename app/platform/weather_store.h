#pragma once
// The weather at the observer's position, in memory only, with its one-line summary, and
// the built-in quote of the day. A refresh is skipped while the last good answer is under
// 1800 s old and the position moved less than 0.01° in both coordinates.

#include <functional>
#include <optional>

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "app/platform/qml_shared.h"

namespace velkor::app {

struct WeatherNowData {
  QString temp, text, windDir, windPower, humidity, reportTime;
};
struct WeatherDayData {
  QString date, week, dayWeather, nightWeather, dayTemp, nightTemp, dayWind, nightWind, dayPower, nightPower;
};
struct WeatherInfoData {
  QString cityName;
  WeatherNowData now;
  QList<WeatherDayData> daily;
};
// One answer of the weather service: the info, or an error text.
struct WeatherResult {
  std::optional<WeatherInfoData> info;
  std::optional<QString> error;
};

class WeatherStore : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Weather)
  QML_SINGLETON
  Q_PROPERTY(QString city READ city NOTIFY changed)
  Q_PROPERTY(QVariant now READ nowVariant NOTIFY changed)
  Q_PROPERTY(QVariant error READ errorVariant NOTIFY changed)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(QString summary READ summary NOTIFY changed)

 public:
  using Done = std::function<void(WeatherResult)>;
  // Starts one lookup; `done` runs once, on any thread.
  using Fetcher = std::function<void(double latitude, double longitude, const QString& key, Done done)>;
  using KeySource = std::function<QString()>;
  using Clock = std::function<qint64()>;  // epoch milliseconds

  static const QString MISSING_KEY;
  static constexpr qint64 THROTTLE_MS = 1800 * 1000;
  static constexpr double THROTTLE_DEGREES = 0.01;

  WeatherStore(Fetcher fetcher, KeySource key, Clock clock = {}, QObject* parent = nullptr);
  static WeatherStore& shared();
  // The QML singleton is the process-wide instance, owned by C++.
  static WeatherStore* create(QQmlEngine*, QJSEngine*) { return qmlSharedInstance(shared()); }
  // The process-wide store's fetcher (the core's weather client once the network is up).
  static void setSharedFetcher(Fetcher fetcher);

  QString city() const { return city_; }
  const std::optional<WeatherNowData>& now() const { return now_; }
  const QList<WeatherDayData>& daily() const { return daily_; }
  const std::optional<QString>& error() const { return error_; }
  bool isLoading() const { return isLoading_; }
  QString summary() const;

  Q_INVOKABLE void refresh(double latitude, double longitude, bool force);

 signals:
  void changed();

 private:
  QVariant nowVariant() const;
  QVariant errorVariant() const { return error_ ? QVariant(*error_) : QVariant(); }
  void apply(const WeatherResult& result, double latitude, double longitude);

  Fetcher fetcher_;
  KeySource key_;
  Clock clock_;
  QString city_;
  std::optional<WeatherNowData> now_;
  QList<WeatherDayData> daily_;
  std::optional<QString> error_;
  bool isLoading_ = false;
  std::optional<qint64> lastFetchMs_;
  std::optional<double> lastLatitude_;
  std::optional<double> lastLongitude_;
};

// The built-in quote of the day: entry (day of year) mod 8 of a fixed list of eight.
namespace DailyQuote {
QString today();
QString forDate(const QDate& date);
}  // namespace DailyQuote

}  // namespace velkor::app
