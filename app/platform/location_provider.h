#pragma once
// The device position as two published values: the last coordinate and a one-line Chinese
// status. One-shot fixes only; a fix that times out (no position known yet) is retried up
// to 3 times, 3 s apart. Without any position source the status says so and nothing else
// happens; the station can still be entered by hand.

#include <QGeoCoordinate>
#include <QGeoPositionInfoSource>
#include <QObject>
#include <QString>

namespace velkor::app {

class LocationProvider : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool hasCoordinate READ hasCoordinate NOTIFY coordinateChanged)
  Q_PROPERTY(double latitude READ latitude NOTIFY coordinateChanged)
  Q_PROPERTY(double longitude READ longitude NOTIFY coordinateChanged)
  Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)

 public:
  static constexpr int MAX_RETRIES = 3;
  static constexpr int RETRY_DELAY_MS = 3000;
  static constexpr int REQUEST_TIMEOUT_MS = 15000;
  static const QString NOT_REQUESTED;
  static const QString LOCATING;
  static const QString NO_SOURCE;
  static const QString DENIED;
  static const QString GIVEN_UP;

  // Takes ownership of `source`; null means the machine has no position source.
  explicit LocationProvider(QGeoPositionInfoSource* source, QObject* parent = nullptr);
  // The NMEA log named by VELKOR_NMEA_LOG when set (replayed), else the system's source.
  static QGeoPositionInfoSource* createDefaultSource();

  bool hasCoordinate() const { return coordinate_.isValid(); }
  QGeoCoordinate coordinate() const { return coordinate_; }
  double latitude() const { return coordinate_.latitude(); }
  double longitude() const { return coordinate_.longitude(); }
  QString statusText() const { return statusText_; }
  int retryCount() const { return retryCount_; }

  // Who asked for a fix: a fix the user asked for replaces a station typed by hand, one the
  // app requested by itself does not.
  enum class Origin { User, App };
  // The user asks (the screens' locate buttons).
  Q_INVOKABLE void requestLocation() { requestLocation(Origin::User); }
  void requestLocation(Origin origin);
  // The origin of the latest request, which its retries and its fix share.
  bool lastRequestByUser() const { return lastOrigin_ == Origin::User; }
  // Handlers of the source, public for tests.
  void handlePosition(const QGeoPositionInfo& info);
  void handleError(QGeoPositionInfoSource::Error error);

 signals:
  void coordinateChanged();
  void statusTextChanged();
  // Every new fix, after the coordinate was stored.
  void fixed(const QGeoCoordinate& coordinate);

 private:
  void setStatus(const QString& text);
  void requestOne();

  QGeoPositionInfoSource* source_;
  QGeoCoordinate coordinate_;
  QString statusText_;
  int retryCount_ = 0;
  Origin lastOrigin_ = Origin::App;
};

}  // namespace velkor::app
