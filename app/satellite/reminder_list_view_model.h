#pragma once
// The pass-reminder list: the next passes of the tracker's selected satellite as rows, and
// a one-off notification before any of them with one tap. The satellite's number and name
// are both taken at the tap, so a selection that changes while the notification permission
// is asked cannot mix two satellites in one reminder. Leaves the reminder flags and the
// planned reminders alone; the next re-planning removes what is set here.

#include <functional>

#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/satellite/tracker_screen_model.h"

namespace velkor::app::satellite {

class ReminderListViewModel : public velkor::app::satellite::TrackerScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString headerText READ headerText NOTIFY changed)
  // Shown instead of rows when there is no pass: searching or none within 48 h.
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
  // [{aosMs, timeText, detailText, azimuthText, isCurrentlyVisible, isReminded}]
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  // The outcome of the last tap; empty before the first.
  Q_PROPERTY(QString message READ message NOTIFY changed)

 public:
  // Asks whether notifications may be shown; the answer may come later, on the main thread.
  using Authorize = std::function<void(std::function<void(bool granted)>)>;
  // Schedules one pass reminder (name, number, AOS, lead in seconds); answers whether it waits.
  using Schedule = std::function<bool(const QString&, qint32, qint64, double)>;
  using LeadMinutes = std::function<qint64()>;

  // Over the app's shared notification manager and reminder settings.
  explicit ReminderListViewModel(QObject* parent = nullptr);
  ReminderListViewModel(Authorize authorize, Schedule schedule, LeadMinutes leadMinutes, QObject* parent = nullptr);

  QString satelliteName() const;
  QString headerText() const;
  QString emptyText() const;
  QVariantList rows() const;
  QString message() const { return message_; }
  const QSet<qint64>& scheduledIds() const { return scheduledIds_; }

  // The bell of the pass with this AOS; nothing when no satellite is selected or the
  // pass is no longer listed.
  Q_INVOKABLE void scheduleReminder(qint64 aosMs);
  void scheduleReminder(const facade::PassSnapshot& pass);
  // The toolbar's refresh: a new next-pass search.
  Q_INVOKABLE void refresh();

 private:
  Authorize authorize_;
  Schedule schedule_;
  LeadMinutes leadMinutes_;
  QSet<qint64> scheduledIds_;
  QString message_;
};

}  // namespace velkor::app::satellite
