/*
 * Turns a Qt position source into a stored 2D coordinate and a one-line status text.
 * requestLocation records who asked and asks the source for one update. The source's signals land
 * in handlePosition, which stores the fix and emits coordinateChanged then fixed, or in
 * handleError, which maps the error to a status and, on a timeout, schedules another single
 * request. retryCount_ ties these together: a fix resets it, and a pending retry fires only if the
 * count has not moved since it was scheduled.
 */
#include "app/platform/location_provider.h"

#include <cmath>

#include <QFile>
#include <QNmeaPositionInfoSource>
#include <QTimer>

namespace velkor::app {

const QString LocationProvider::NOT_REQUESTED = QStringLiteral("尚未请求");
const QString LocationProvider::LOCATING = QStringLiteral("定位中…");
const QString LocationProvider::NO_SOURCE =
    QStringLiteral("本机没有可用的定位源，可在「定位详情」中手动设置地面站坐标");
const QString LocationProvider::DENIED =
    QStringLiteral("定位权限被拒绝，请在系统设置的隐私（位置服务）中允许 Velkor 使用位置");
const QString LocationProvider::GIVEN_UP = QStringLiteral("暂时拿不到定位，可稍后重试，或到开阔处再试");

namespace {

// handleError calls this only for closed and unknown-source errors; the unknown-source case shares
// the generic text.
QString describe(QGeoPositionInfoSource::Error error) {
  switch (error) {
    case QGeoPositionInfoSource::AccessError: return QStringLiteral("没有访问位置的权限");
    case QGeoPositionInfoSource::ClosedError: return QStringLiteral("定位服务已关闭");
    case QGeoPositionInfoSource::UpdateTimeoutError: return QStringLiteral("等待定位超时");
    case QGeoPositionInfoSource::UnknownSourceError:
    case QGeoPositionInfoSource::NoError: break;
  }
  return QStringLiteral("未知的定位错误");
}

}  // namespace

LocationProvider::LocationProvider(QGeoPositionInfoSource* source, QObject* parent)
    : QObject(parent), source_(source), statusText_(NOT_REQUESTED) {
  // With no source nothing is connected; the status stays NOT_REQUESTED until requestLocation
  // reports NO_SOURCE.
  if (!source_) return;
  // Reparenting makes the provider delete the source with itself.
  source_->setParent(this);
  source_->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
  connect(source_, &QGeoPositionInfoSource::positionUpdated, this, &LocationProvider::handlePosition);
  connect(source_, &QGeoPositionInfoSource::errorOccurred, this, &LocationProvider::handleError);
}

QGeoPositionInfoSource* LocationProvider::createDefaultSource() {
  const QString nmeaLog = qEnvironmentVariable("VELKOR_NMEA_LOG");
  if (!nmeaLog.isEmpty()) {
    auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
    // The file is parented to the source, so deleting the source deletes it; if it cannot be
    // opened the caller gets null and the system source is not tried.
    auto* file = new QFile(nmeaLog, source);
    if (!file->open(QIODevice::ReadOnly)) {
      delete source;
      return nullptr;
    }
    // NMEA gives a dilution of precision; this turns it into metres.
    source->setUserEquivalentRangeError(5.0);
    source->setDevice(file);
    return source;
  }
  return QGeoPositionInfoSource::createDefaultSource(nullptr);
}

void LocationProvider::requestLocation(Origin origin) {
  // Recorded before the null check, so lastRequestByUser reflects this request even without a
  // source.
  lastOrigin_ = origin;
  if (!source_) {
    setStatus(NO_SOURCE);
    return;
  }
  setStatus(LOCATING);
  requestOne();
}

void LocationProvider::requestOne() {
  if (source_) source_->requestUpdate(REQUEST_TIMEOUT_MS);
}

void LocationProvider::handlePosition(const QGeoPositionInfo& info) {
  if (!info.isValid()) return;
  // A valid fix resets the counter, which also makes any retry timer still pending skip its
  // request.
  retryCount_ = 0;
  // Only latitude and longitude are copied, so any altitude in the fix is dropped.
  coordinate_ = QGeoCoordinate(info.coordinate().latitude(), info.coordinate().longitude());
  emit coordinateChanged();
  QString text = QString::asprintf("%.4f, %.4f", coordinate_.latitude(), coordinate_.longitude());
  if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)) {
    const double accuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    // Shown only when finite; an accuracy of 12.3 appends (±12m).
    if (std::isfinite(accuracy)) text += QString::asprintf("（±%.0fm）", accuracy);
  }
  setStatus(text);
  emit fixed(coordinate_);
}

void LocationProvider::handleError(QGeoPositionInfoSource::Error error) {
  switch (error) {
    case QGeoPositionInfoSource::NoError: return;
    case QGeoPositionInfoSource::AccessError: setStatus(DENIED); return;
    case QGeoPositionInfoSource::UpdateTimeoutError: {
      // No position known yet: try again a few times.
      ++retryCount_;
      // With MAX_RETRIES 3, the first three timeouts each schedule a retry 3 s later; the fourth
      // sets GIVEN_UP and stops.
      if (retryCount_ > MAX_RETRIES) {
        setStatus(GIVEN_UP);
        return;
      }
      setStatus(QStringLiteral("定位中…（等待信号 %1/%2）").arg(retryCount_).arg(MAX_RETRIES));
      // The timer remembers the count it was scheduled for; a fix or another timeout in between
      // changes retryCount_, and the stale timer then does nothing. Using `this` as context drops
      // the timer if the provider is destroyed.
      const int attempt = retryCount_;
      QTimer::singleShot(RETRY_DELAY_MS, this, [this, attempt] {
        if (retryCount_ == attempt) requestOne();
      });
      return;
    }
    case QGeoPositionInfoSource::ClosedError:
    case QGeoPositionInfoSource::UnknownSourceError: break;
  }
  setStatus(QStringLiteral("定位失败：") + describe(error));
}

void LocationProvider::setStatus(const QString& text) {
  // Identical text emits nothing, so repeated statuses don't wake bindings.
  if (statusText_ == text) return;
  statusText_ = text;
  emit statusTextChanged();
}

}  // namespace velkor::app
