/*
 * Turns the tracker's data for one NORAD number into the detail screen's texts and flags. Every
 * getter reads the tracker again through model() on each call and keeps nothing but the clock.
 * When there is no model, each getter returns an empty text, false or a fixed fallback.
 * Time-dependent texts use nowMs_, which tick() and setNowMs() move forward. appear() selects the
 * satellite and may start a transmitter fetch, which is the only point where this screen starts
 * loading data.
 */
#include "app/satellite/satellite_detail_view_model.h"

#include <QDateTime>

#include "app/satellite/detail_texts.h"
#include "app/satellite/satellite_card_format.h"
#include "app/satellite/sunlight_estimate.h"
#include "app/satellite/tracker_model.h"

namespace velkor::app::satellite {

namespace {

// Finds this satellite's transmitters in the tracker's per-NORAD map. Returns an empty span when
// there is no model or no entry for the number. Callers use the span within one getter call and do
// not keep it.
std::span<const Transmitter> radiosOf(const TrackerModel* model, int norad) {
  if (!model) return {};
  const auto& all = model->transmittersByNorad();
  const auto it = all.constFind(norad);
  if (it == all.constEnd()) return {};
  return {it->data(), it->size()};
}

// Scans the whole catalogue and returns the first record with this number. Returns null when there
// is no model or no such record; callers read the name at once.
const TleRecord* recordOf(const TrackerModel* model, int norad) {
  if (!model) return nullptr;
  for (const auto& r : model->satellites())
    if (r.norad == norad) return &r;
  return nullptr;
}

}  // namespace

// The clock starts at the current time, so the countdown is right before the first tick().
SatelliteDetailViewModel::SatelliteDetailViewModel(QObject* parent)
    : TrackerScreenModel(parent), nowMs_(QDateTime::currentMSecsSinceEpoch()) {}

// Every property notifies through changed, so moving the clock makes QML re-read all of them, not
// only the time-dependent texts.
void SatelliteDetailViewModel::setNowMs(qint64 ms) {
  nowMs_ = ms;
  emit changed();
}

void SatelliteDetailViewModel::tick() { setNowMs(QDateTime::currentMSecsSinceEpoch()); }

std::optional<facade::PositionSnapshot> SatelliteDetailViewModel::position() const { return selectedPosition(); }

// Without the selection check, the tracker's passes could belong to another selected satellite,
// and the countdown would show that satellite's pass.
std::optional<facade::PassSnapshot> SatelliteDetailViewModel::activePass() const {
  if (!isSelected()) return std::nullopt;
  return satellite::activePass(model()->passes());
}

// Falls back to a generic heading while the record is unknown; headerTitle below falls back to
// "NORAD" and the number instead.
QString SatelliteDetailViewModel::title() const {
  const TleRecord* r = recordOf(model(), norad());
  return r ? QString::fromStdString(r->name) : QStringLiteral("卫星详情");
}

QString SatelliteDetailViewModel::headerTitle() const {
  const TleRecord* r = recordOf(model(), norad());
  return r ? QString::fromStdString(r->name) : QStringLiteral("NORAD ") + QString::number(norad());
}

QString SatelliteDetailViewModel::noradText() const { return SatelliteCardFormat::noradText(norad()); }

// Empty when there is no model or no AMSAT report, which leaves the status chip hidden.
QString SatelliteDetailViewModel::amsatStatus() const {
  return model() ? model()->amsatStatus(norad()).value_or(QString()) : QString();
}

bool SatelliteDetailViewModel::amsatHeard() const { return SatelliteCardFormat::isHeard(amsatStatus()); }

bool SatelliteDetailViewModel::isFavorite() const { return model() && model()->favorites().contains(norad()); }

QString SatelliteDetailViewModel::elevationText() const {
  const auto p = position();
  return p ? angleText(p->elevationDeg) : QString();
}

QString SatelliteDetailViewModel::azimuthText() const {
  const auto p = position();
  return p ? angleText(p->azimuthDeg) : QString();
}

QString SatelliteDetailViewModel::rangeText() const {
  const auto p = position();
  return p ? kilometresText(p->rangeKm) : QString();
}

QString SatelliteDetailViewModel::rangeRateText() const {
  const auto p = position();
  return p ? satellite::rangeRateText(p->rangeRateMps) : QString();
}

QString SatelliteDetailViewModel::altitudeText() const {
  const auto p = position();
  return p ? kilometresText(p->altitudeKm) : QString();
}

// The clock is passed in seconds as a double, e.g. 12345 ms becomes 12.345 s. The no-pass text
// appears whenever activePass() is empty, so also when there is no model or another satellite is
// selected.
QString SatelliteDetailViewModel::countdownText() const {
  const auto pass = activePass();
  return pass ? satellite::countdownText(*pass, static_cast<double>(nowMs_) / 1000.0)
              : QStringLiteral("48 小时内无过境");
}

QString SatelliteDetailViewModel::maxElevationText() const {
  const auto pass = activePass();
  // Rounded to whole degrees, e.g. 37.6 gives "38°".
  return pass ? QString::asprintf("%.0f°", pass->maxElevationDeg) : QString();
}

// Reports not eclipsed when there is no position. Uses the screen clock nowMs_, not the wall
// clock, so it agrees with the countdown.
bool SatelliteDetailViewModel::eclipsed() const {
  const auto p = position();
  return p && isEclipsed(p->subLatitudeDeg, p->subLongitudeDeg, p->altitudeKm, nowMs_);
}

QString SatelliteDetailViewModel::subpointText() const {
  const auto p = position();
  return p ? satellite::subpointText(p->subLatitudeDeg, p->subLongitudeDeg) : QString();
}

// Both link texts call dopplerFrequencies with the same inputs and each keeps one half; the
// position may be empty.
QString SatelliteDetailViewModel::downlinkText() const {
  return dopplerFrequencies(position(), radiosOf(model(), norad())).downlink;
}

QString SatelliteDetailViewModel::uplinkText() const {
  return dopplerFrequencies(position(), radiosOf(model(), norad())).uplink;
}

// Active transmitters over all of them, e.g. 2 active of 5 gives "2/5".
QString SatelliteDetailViewModel::activeCountText() const {
  const auto radios = radiosOf(model(), norad());
  return QString::number(activeCount(radios)) + u'/' + QString::number(radios.size());
}

bool SatelliteDetailViewModel::hasActiveTransmitter() const { return activeCount(radiosOf(model(), norad())) > 0; }

QVariantList SatelliteDetailViewModel::transmitters() const {
  QVariantList rows;
  for (const auto& t : radiosOf(model(), norad()))
    rows.append(QVariantMap{{QStringLiteral("title"), transmitterTitle(t)},
                            {QStringLiteral("status"), QString::fromStdString(t.status)},
                            {QStringLiteral("isActive"), t.isActive()},
                            {QStringLiteral("frequencyText"), SatelliteCardFormat::frequencyText(t)}});
  return rows;
}

bool SatelliteDetailViewModel::transmittersLoading() const { return model() && model()->isTransmittersLoading(); }

QString SatelliteDetailViewModel::transmitterEmptyText() const {
  // A tracker error takes precedence; otherwise the text says the satellite has no transmitter
  // records.
  if (model() && model()->transmitterError()) return QStringLiteral("转发器加载失败：") + *model()->transmitterError();
  return QStringLiteral("该卫星暂无转发器记录");
}

bool SatelliteDetailViewModel::supportsSstv() const {
  return satellite::supportsSstv(norad(), radiosOf(model(), norad()));
}

QString SatelliteDetailViewModel::sstvText() const {
  // Only the ISS gets the fixed ARISS text and, in sstvPreset below, the PD-120 preset; every
  // other satellite gets a generic text and a null preset.
  return norad() == ISS_NORAD ? QStringLiteral("ARISS 活动通常在 145.800 MHz 使用 PD-120，单帧约 126 秒。")
                              : QStringLiteral("该卫星的转发器标注了 SSTV 模式，可进入解码器接收图像。");
}

QVariant SatelliteDetailViewModel::sstvPreset() const {
  return norad() == ISS_NORAD ? QVariant(QStringLiteral("PD-120")) : QVariant();
}

// Skips the fetch when the map holds any satellite's transmitters or a load is running, so coming
// back to the screen does not fetch again. retryTransmitters below fetches with no such check.
void SatelliteDetailViewModel::appear() {
  if (!model()) return;
  selectIfNeeded();
  if (!model()->transmittersByNorad().isEmpty() || model()->isTransmittersLoading()) return;
  model()->loadTransmitters();
}

void SatelliteDetailViewModel::toggleFavorite() {
  if (model()) model()->toggleFavorite(norad());
}

void SatelliteDetailViewModel::retryTransmitters() {
  if (model()) model()->loadTransmitters();
}

}  // namespace velkor::app::satellite
