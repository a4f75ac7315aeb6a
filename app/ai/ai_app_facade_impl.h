#pragma once
// The assistant's view of the app: the twelve tools read the satellite list, the tracker,
// the FT8 log, the QSO log and the APRS store through this facade at the moment they ask,
// and it carries out their two actions: opening a screen by its key (handed on as an
// `AiScreen`; the shell picks the route), and switching a satellite's pass reminder. Until
// the window hands over its tracker, tracker-based answers are empty and the reminder action
// answers that the data is not ready. The satellite list is converted at most once per
// CACHE_MS burst of calls (an empty list is never cached).
// GUI thread only.

#include <functional>
#include <limits>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>

#include "app/ai/ai_app_data_sources.h"
#include "app/ai/ai_screen.h"
#include "core/ai/ai_app_facade.h"

namespace velkor::app {

class NotificationManager;
class ReminderSettingsStore;
class SatelliteCategoryManager;
class SatelliteStore;
class TrackerModel;

class AiAppFacadeImpl : public QObject, public velkor::ai::AiAppFacade {
  Q_OBJECT

 public:
  static constexpr qint64 CACHE_MS = 5000;
  static constexpr qint64 DISTANT_PAST = std::numeric_limits<qint64>::min() / 2;
  // A pass at least this long counts as a geostationary satellite's.
  static constexpr qint64 GEO_MIN_DURATION_SECONDS = 21000;

  AiAppFacadeImpl(SatelliteStore& satellites, SatelliteCategoryManager& categories, NotificationManager& notifications,
                  ReminderSettingsStore& reminderSettings, QObject* parent = nullptr);
  // Over the process-wide stores, created on first use.
  static AiAppFacadeImpl& shared();

  // Set by the window when it is first shown.
  void setModel(TrackerModel* model);
  void setOnNavigate(std::function<void(AiScreen)> onNavigate) { onNavigate_ = std::move(onNavigate); }
  void resetSatelliteCache() { cachedAtMs_ = DISTANT_PAST; }
  // Set as their stores come to exist; null for none.
  void setFt8Log(const Ft8LogReader* reader) { ft8_ = reader; }
  void setQsoLog(const QsoLogReader* reader) { qso_ = reader; }
  void setAprs(const AprsReader* reader) { aprs_ = reader; }
  // Tests move the clock.
  void setClock(std::function<qint64()> nowMs) { clock_ = std::move(nowMs); }

  // The screen and title of an `open_screen` key (exact, case-sensitive).
  struct Screen {
    AiScreen screen;
    QString title;
  };
  static std::optional<Screen> screenFor(const QString& key);

  // ---- AiAppFacade ----
  std::optional<std::string> amsatStatus(std::int32_t norad) override;
  std::optional<velkor::ai::AiAprsSnapshot> aprsSnapshot() override;
  std::optional<velkor::ai::AiFt8Snapshot> ft8Snapshot() override;
  std::optional<velkor::ai::AiLocationInfo> location() override;
  std::int64_t nowMs() override;
  std::string performAction(const std::string& action, std::int32_t norad, const std::string& screen) override;
  std::vector<velkor::ai::AiQsoSummary> qsoRecords() override;
  std::vector<velkor::ai::AiRadioInfo> radios(std::int32_t norad) override;
  std::vector<velkor::ai::AiSatelliteInfo> satellites() override;
  std::optional<velkor::ai::AiTleInfo> tle(std::int32_t norad) override;

 signals:
  // Notifications cannot be shown, so a reminder just switched on will not pop up.
  void permissionWarning(const QString& text);

 private:
  std::string addPassReminder(std::int32_t norad);

  SatelliteStore& satelliteStore_;
  SatelliteCategoryManager& categories_;
  NotificationManager& notifications_;
  ReminderSettingsStore& reminderSettings_;
  QPointer<TrackerModel> model_;
  std::function<void(AiScreen)> onNavigate_;
  const Ft8LogReader* ft8_ = nullptr;
  const QsoLogReader* qso_ = nullptr;
  const AprsReader* aprs_ = nullptr;
  std::function<qint64()> clock_;
  std::vector<velkor::ai::AiSatelliteInfo> cachedSatellites_;
  qint64 cachedAtMs_ = DISTANT_PAST;
};

}  // namespace velkor::app
