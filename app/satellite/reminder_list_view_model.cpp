/*
 * Lists the tracker model's upcoming passes for the selected satellite as QML rows and schedules
 * one-off reminders through three callbacks. The default constructor binds them to the shared
 * notification manager and reminder settings; the other takes them directly. A tap finds the pass
 * by AOS, asks for permission, then schedules with the lead time read at the answer and records
 * the AOS in scheduledIds_, which marks rows as reminded. Each outcome is reported in message_ and
 * announced with changed.
 */
#include "app/satellite/reminder_list_view_model.h"

#include <QPointer>

#include "app/platform/notification_manager.h"
#include "app/platform/reminder_settings_store.h"
#include "app/satellite/pass_row_texts.h"
#include "app/satellite/tracker_model.h"

namespace velkor::app::satellite {

ReminderListViewModel::ReminderListViewModel(QObject* parent)
    : ReminderListViewModel(
          [](std::function<void(bool)> done) {
            NotificationManager::shared().requestAuthorizationIfNeeded(std::move(done));
          },
          [](const QString& name, qint32 norad, qint64 aosMs, double leadSeconds) {
            return NotificationManager::shared().schedulePassReminder(name, norad, aosMs, leadSeconds);
          },
          [] { return ReminderSettingsStore::shared().leadMinutes(); }, parent) {}

ReminderListViewModel::ReminderListViewModel(Authorize authorize, Schedule schedule, LeadMinutes leadMinutes,
                                             QObject* parent)
    : TrackerScreenModel(parent),
      authorize_(std::move(authorize)),
      schedule_(std::move(schedule)),
      leadMinutes_(std::move(leadMinutes)) {}

QString ReminderListViewModel::satelliteName() const {
  const TleRecord* r = model() ? model()->selectedSatellite() : nullptr;
  // Falls back to the placeholder both when no model is attached and when nothing is selected.
  return r ? QString::fromStdString(r->name) : QStringLiteral("未选择卫星");
}

QString ReminderListViewModel::headerText() const { return QStringLiteral("当前卫星 · ") + satelliteName(); }

QString ReminderListViewModel::emptyText() const {
  return model() && model()->isSearchingPass() ? QStringLiteral("正在搜索…") : QStringLiteral("48 小时内没有过境");
}

QVariantList ReminderListViewModel::rows() const {
  QVariantList out;
  if (!model()) return out;
  // isReminded checks only reminders scheduled through this instance, keyed by AOS. A pass with
  // the same AOS in a later search shows as reminded again.
  for (const auto& p : model()->passes())
    out.append(QVariantMap{{QStringLiteral("aosMs"), static_cast<qint64>(p.aosMs)},
                           {QStringLiteral("timeText"), passTimeText(p.aosMs)},
                           {QStringLiteral("detailText"), passDetailText(p)},
                           {QStringLiteral("azimuthText"), passAzimuthText(p)},
                           {QStringLiteral("isCurrentlyVisible"), p.isCurrentlyVisible},
                           {QStringLiteral("isReminded"), scheduledIds_.contains(p.aosMs)}});
  return out;
}

void ReminderListViewModel::scheduleReminder(qint64 aosMs) {
  if (!model()) return;
  for (const auto& p : model()->passes())
    if (p.aosMs == aosMs) return scheduleReminder(p);
}

void ReminderListViewModel::scheduleReminder(const facade::PassSnapshot& pass) {
  // selectedNorad is optional. Without a selection neither permission nor scheduling is attempted.
  if (!model() || !model()->selectedNorad()) return;
  const qint32 norad = *model()->selectedNorad();
  const QString name = satelliteName();
  const qint64 aosMs = pass.aosMs;
  // The answer may arrive after this view model is gone; the guarded pointer turns the callback
  // into a no-op then.
  QPointer<ReminderListViewModel> self(this);
  authorize_([self, norad, name, aosMs](bool granted) {
    if (!self) return;
    if (!granted) {
      self->message_ = QStringLiteral("通知不可用：请确认桌面的通知服务已开启");
      emit self->changed();
      return;
    }
    // The lead is read when the answer arrives, so a setting changed during the permission prompt
    // applies. For example, 10 minutes become 600 seconds.
    const qint64 lead = self->leadMinutes_();
    // The AOS is recorded only when scheduling reports success, so a refused pass keeps its row
    // unmarked.
    if (self->schedule_(name, norad, aosMs, static_cast<double>(lead) * 60.0)) {
      self->scheduledIds_.insert(aosMs);
      self->message_ = QStringLiteral("已设提醒（AOS 前 %1 分钟）").arg(lead);
    } else {
      self->message_ = QStringLiteral("这次过境来不及提醒");
    }
    emit self->changed();
  });
}

void ReminderListViewModel::refresh() {
  // Only starts the search; rows reads the new passes from the model on its next call.
  if (model()) model()->searchNextPass();
}

}  // namespace velkor::app::satellite
