/*
 * Answers the assistant's tool queries by reading the satellite store, the tracker model and
 * whichever FT8, QSO and APRS readers are installed, at the moment of each call. Qt strings become
 * UTF-8 `std::string` and `QDateTime`s become epoch milliseconds. The converted satellite list is
 * kept and reused while the injected clock says it is fresh. `performAction` handles two action
 * names: opening a screen through the navigation callback, and switching a pass reminder through
 * the category manager. When a reminder is turned on, it also asks for notification permission,
 * and a refusal comes back later as `permissionWarning`.
 */
#include "app/ai/ai_app_facade_impl.h"

#include <QDateTime>
#include <QHash>
#include <QMetaObject>

#include "app/platform/notification_manager.h"
#include "app/platform/reminder_settings_store.h"
#include "app/satellite/satellite_category_manager.h"
#include "app/satellite/satellite_store.h"
#include "app/satellite/tracker_model.h"

namespace velkor::app {

namespace ai = velkor::ai;

namespace {

// `QString::toStdString` yields UTF-8, which is the encoding every text field handed to the tools
// uses.
std::string utf8(const QString& s) { return s.toStdString(); }

// An invalid or unset time maps to 0, so a missing timestamp reads as 0 rather than whatever the
// conversion of an invalid time would give.
std::int64_t msOf(const QDateTime& t) { return t.isValid() ? t.toMSecsSinceEpoch() : 0; }

// Pass fields are filled only when the row carries a pass; otherwise `hasPass`, `visible` and
// `isGeo` keep their defaults. Modes are joined with commas, e.g. ["FM","SSB"] becomes "FM,SSB".
ai::AiSatelliteInfo infoOf(const SatelliteListItem& row) {
  ai::AiSatelliteInfo info;
  info.norad = row.record.norad;
  info.name = row.record.name;
  info.modesCsv = utf8(row.modes.join(QChar(',')));
  if (row.pass) {
    const facade::PassSnapshot& p = *row.pass;
    info.visible = p.isCurrentlyVisible;
    info.hasPass = true;
    info.aosMs = p.aosMs;
    info.losMs = p.losMs;
    info.maxElevationDeg = p.maxElevationDeg;
    info.aosAzimuthDeg = p.aosAzimuthDeg;
    info.losAzimuthDeg = p.losAzimuthDeg;
    // With the 21000 s threshold, a pass of 21000 s or longer counts as geostationary, while a 600
    // s low-orbit pass does not.
    info.isGeo = p.durationSeconds >= AiAppFacadeImpl::GEO_MIN_DURATION_SECONDS;
  }
  // A row with no AMSAT status gets an empty string rather than a missing value.
  info.status = row.amsatStatus ? utf8(*row.amsatStatus) : std::string();
  return info;
}

}  // namespace

// The clock defaults to wall time; `setClock` replaces it, and both the cache check and `nowMs`
// read it.
AiAppFacadeImpl::AiAppFacadeImpl(SatelliteStore& satellites, SatelliteCategoryManager& categories,
                                 NotificationManager& notifications, ReminderSettingsStore& reminderSettings,
                                 QObject* parent)
    : QObject(parent),
      satelliteStore_(satellites),
      categories_(categories),
      notifications_(notifications),
      reminderSettings_(reminderSettings),
      clock_([] { return QDateTime::currentMSecsSinceEpoch(); }) {}

AiAppFacadeImpl& AiAppFacadeImpl::shared() {
  // Built on the first call and never deleted, so the reference stays valid for the rest of the
  // process.
  static AiAppFacadeImpl* instance =
      new AiAppFacadeImpl(SatelliteStore::shared(), SatelliteCategoryManager::shared(), NotificationManager::shared(),
                          ReminderSettingsStore::shared());
  return *instance;
}

// `model_` is a `QPointer`, so if the tracker is destroyed the field reads null and every
// tracker-based answer falls back to empty or "not ready", as it did before this call.
void AiAppFacadeImpl::setModel(TrackerModel* model) { model_ = model; }

std::optional<AiAppFacadeImpl::Screen> AiAppFacadeImpl::screenFor(const QString& key) {
  // Built once on first use. Lookup is an exact hash match, so "CW" or "cw " finds nothing.
  static const QHash<QString, Screen> screens = {
      {QStringLiteral("sstv_receive"), {AiScreen::SstvReceive, QStringLiteral("SSTV 接收")}},
      {QStringLiteral("sstv_gallery"), {AiScreen::SstvGallery, QStringLiteral("SSTV 图库")}},
      {QStringLiteral("cw"), {AiScreen::Cw, QStringLiteral("CW 练习")}},
      {QStringLiteral("ft8"), {AiScreen::Ft8, QStringLiteral("FT8")}},
      {QStringLiteral("aprs"), {AiScreen::Aprs, QStringLiteral("APRS")}},
      {QStringLiteral("qso_log"), {AiScreen::QsoLog, QStringLiteral("QSO 日志")}},
      {QStringLiteral("satellite_list"), {AiScreen::SatelliteList, QStringLiteral("卫星管理")}},
      {QStringLiteral("reminder_list"), {AiScreen::ReminderList, QStringLiteral("过境提醒")}},
      {QStringLiteral("ai_settings"), {AiScreen::AiSettings, QStringLiteral("AI 设置")}},
  };
  const auto it = screens.constFind(key);
  if (it == screens.constEnd()) return std::nullopt;
  return *it;
}

std::vector<ai::AiSatelliteInfo> AiAppFacadeImpl::satellites() {
  const qint64 now = clock_();
  // The cache is reused only while it is younger than `CACHE_MS` and not empty. For example,
  // converted at 10000 ms, a call at 14999 reuses it and a call at 15000 rebuilds it. The
  // `DISTANT_PAST` start value makes the first call always rebuild without the subtraction
  // overflowing.
  if (now - cachedAtMs_ < CACHE_MS && !cachedSatellites_.empty()) return cachedSatellites_;
  const QList<SatelliteListItem>& rows = satelliteStore_.items();
  // An empty store returns an empty list and leaves the cache and its timestamp untouched.
  if (rows.isEmpty()) return {};
  std::vector<ai::AiSatelliteInfo> list;
  list.reserve(size_t(rows.size()));
  for (const SatelliteListItem& row : rows) list.push_back(infoOf(row));
  cachedSatellites_ = list;
  cachedAtMs_ = now;
  return list;
}

std::vector<ai::AiRadioInfo> AiAppFacadeImpl::radios(std::int32_t norad) {
  std::vector<ai::AiRadioInfo> list;
  if (!model_) return list;
  // No tracker, or no transmitters listed for this NORAD, gives an empty list rather than an
  // error.
  const auto it = model_->transmittersByNorad().constFind(norad);
  if (it == model_->transmittersByNorad().constEnd()) return list;
  for (const shared::Transmitter& t : *it) list.push_back({t.name, t.uplinkHz, t.downlinkHz, t.mode, t.status});
  return list;
}

std::optional<std::string> AiAppFacadeImpl::amsatStatus(std::int32_t norad) {
  if (!model_) return std::nullopt;
  const std::optional<QString> status = model_->amsatStatus(norad);
  if (!status) return std::nullopt;
  return utf8(*status);
}

std::optional<ai::AiLocationInfo> AiAppFacadeImpl::location() {
  if (!model_) return std::nullopt;
  return ai::AiLocationInfo{model_->latitude(), model_->longitude(), model_->altitudeM()};
}

std::optional<ai::AiTleInfo> AiAppFacadeImpl::tle(std::int32_t norad) {
  if (!model_) return std::nullopt;
  // Linear scan over the tracker's satellites; the first record with a matching NORAD supplies
  // name and both TLE lines.
  for (const auto& record : model_->satellites()) {
    if (record.norad == norad) return ai::AiTleInfo{record.name, record.line1, record.line2};
  }
  return std::nullopt;
}

std::int64_t AiAppFacadeImpl::nowMs() { return clock_(); }

std::vector<ai::AiQsoSummary> AiAppFacadeImpl::qsoRecords() {
  std::vector<ai::AiQsoSummary> list;
  // No QSO reader installed means no records. When one is installed, the reader's newest-first
  // order is kept.
  if (!qso_) return list;
  for (const QsoEntryView& e : qso_->entries()) {
    list.push_back({utf8(e.callsign), utf8(e.grid), utf8(e.bandName), utf8(e.mode), msOf(e.qsoTime), e.isComplete});
  }
  return list;
}

// Always returns a snapshot. Without an FT8 reader, `decoding` and `decoded` keep their defaults,
// but the FT8 QSOs are still filled in from the QSO log.
std::optional<ai::AiFt8Snapshot> AiAppFacadeImpl::ft8Snapshot() {
  ai::AiFt8Snapshot snapshot;
  if (ft8_) {
    snapshot.decoding = ft8_->isDecoding();
    for (const Ft8LogEntryView& e : ft8_->decodes()) {
      snapshot.decoded.push_back({msOf(e.time), utf8(e.message), double(e.snr), e.freqHz});
    }
  }
  for (ai::AiQsoSummary& q : qsoRecords()) {
    // The mode is compared after upper-casing, so "ft8" and "Ft8" match while "FT4" does not.
    // Matching records are moved out of the temporary list.
    if (QString::fromStdString(q.mode).toUpper() == QStringLiteral("FT8")) snapshot.qso.push_back(std::move(q));
  }
  return snapshot;
}

std::optional<ai::AiAprsSnapshot> AiAppFacadeImpl::aprsSnapshot() {
  ai::AiAprsSnapshot snapshot;
  // Without an APRS reader the snapshot keeps its defaults: no stations and the default
  // `connected` value.
  if (!aprs_) return snapshot;
  for (const AprsStationView& s : aprs_->stations()) {
    snapshot.stations.push_back({utf8(s.callsign), s.latitude, s.longitude, msOf(s.lastHeard), utf8(s.comment)});
  }
  snapshot.connected = aprs_->isConnected();
  return snapshot;
}

std::string AiAppFacadeImpl::performAction(const std::string& action, std::int32_t norad, const std::string& screen) {
  // Only "open_screen" and "add_pass_reminder" are recognised; any other action returns the
  // unsupported-action text naming it.
  if (action == "open_screen") {
    const QString key = QString::fromStdString(screen);
    const std::optional<Screen> target = screenFor(key);
    // An unknown key returns an error naming the key, and the navigation callback is not invoked.
    if (!target) return "未知页面：" + screen;
    if (onNavigate_) onNavigate_(target->screen);
    return "已打开「" + utf8(target->title) + "」";
  }
  if (action == "add_pass_reminder") return addPassReminder(norad);
  return "不支持的动作：" + action;
}

// Toggles rather than sets, so asking twice for the same satellite turns the reminder off again.
// The reply text tells which way it went.
std::string AiAppFacadeImpl::addPassReminder(std::int32_t norad) {
  if (!model_) return "数据尚未就绪，无法设置提醒";
  categories_.toggleReminder(norad);
  // The published snapshot follows one turn later; the stored text already holds the flag.
  const bool on = SatelliteCategoryManager::decode(categories_.configJson()).reminderFlags.contains(norad);
  // Scheduled reminders are refreshed after every toggle, on or off, so a switched-off satellite's
  // pending reminders are rebuilt from the new flags.
  model_->refreshScheduledReminders();
  if (!on) return "已取消这颗卫星的过境提醒";
  // The permission callback may run after the facade is gone; the `QPointer` lets it notice that.
  QPointer<AiAppFacadeImpl> self(this);
  notifications_.requestAuthorizationIfNeeded([self](bool granted) {
    // Only a refusal matters, and only while the facade still exists.
    if (granted || !self) return;
    // The warning is queued onto the facade's thread, so the signal is emitted later from its
    // event loop rather than from inside the authorization callback.
    QMetaObject::invokeMethod(
        self.data(),
        [self] {
          // The facade is checked again, since it may be destroyed between posting and running.
          if (self) emit self->permissionWarning(QStringLiteral("通知权限被拒绝，提醒不会弹出"));
        },
        Qt::QueuedConnection);
  });
  // The lead time is read when the reply is built, e.g. a setting of 10 puts "10" in the text.
  return "已为这颗卫星开启过境提醒（AOS 前 " + std::to_string(reminderSettings_.leadMinutes()) + " 分钟）";
}

}  // namespace velkor::app
