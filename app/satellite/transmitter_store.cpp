/*
 * Holds the transmitter list grouped by satellite number, plus the latest status reports by name,
 * for the GUI thread. load sets the loading flag and calls fetch, which runs the request on the
 * network runner. The answer is posted back through a queued call to handleAnswer, which chooses
 * between error, one retry and a new list. A new list is saved on the global thread pool from
 * copies, so no store state is touched off this thread.
 */
#include "app/satellite/transmitter_store.h"

#include <QDebug>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include "app/satellite/network_runner.h"
#include "app/satellite/tracker_values.h"
#include "core/facade/velkor_api.h"

namespace velkor::app {

using facade::VelkorApi;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The list grouped by number, list order kept within each number.
QHash<qint32, std::vector<shared::Transmitter>> group(const std::vector<shared::Transmitter>& transmitters) {
  QHash<qint32, std::vector<shared::Transmitter>> out;
  // operator[] creates a number's vector on first sight, and appending keeps list order within
  // each number.
  for (const shared::Transmitter& t : transmitters) out[t.norad].push_back(t);
  return out;
}

}  // namespace

TransmitterStore::TransmitterStore(NetworkRunner& network, const QString& cacheDirectory, QObject* parent)
    : QObject(parent), network_(network), cache_(QStringLiteral("transmitters-cache.json"), cacheDirectory) {}

QString TransmitterStore::statusText() const {
  // Loading outranks an error and an error outranks the list, so a failed refresh shows the
  // failure even while an older list is held.
  if (isLoading_) return QStringLiteral("正在拉取…");
  if (error_) return QStringLiteral("失败：") + *error_;
  if (byNorad_.isEmpty()) return QStringLiteral("暂无数据");
  // The count is of satellites, not transmitters: 30 entries over 12 numbers reads as 12.
  return formatGroupedCount(byNorad_.size()) + QStringLiteral(" 颗卫星有频率");
}

void TransmitterStore::setByNorad(QHash<qint32, std::vector<Transmitter>> grouped) {
  byNorad_ = std::move(grouped);
  emit byNoradChanged();
  emit statusTextChanged();
}

void TransmitterStore::setLoading(bool v) {
  if (isLoading_ == v) return;
  isLoading_ = v;
  emit isLoadingChanged();
  emit statusTextChanged();
}

void TransmitterStore::setError(std::optional<QString> error) {
  if (error_ == error) return;
  error_ = std::move(error);
  emit errorChanged();
  emit statusTextChanged();
}

void TransmitterStore::restore() {
  if (std::optional<std::vector<Transmitter>> cached = cache_.load()) setByNorad(group(*cached));
}

void TransmitterStore::load() {
  // The flag stays set through the retry wait, so a call during it is dropped too.
  if (isLoading_) return;
  setLoading(true);
  fetch(0);
}

void TransmitterStore::fetch(int attempt) {
  QPointer<TransmitterStore> self(this);
  network_.run([self, attempt](VelkorApi& api) {
    api.fetchTransmitters([self, attempt](const shared::TransmitterSnapshot& answer) {
      if (!self) return;
      qInfo().noquote() << QStringLiteral("[Velkor] transmitters attempt=%1 count=%2 error=%3")
                               .arg(attempt)
                               .arg(answer.transmitters.size())
                               .arg(answer.error ? q(*answer.error) : QStringLiteral("-"));
      // Only the log line runs in the API's callback. State changes are posted to the store's
      // thread, and `self` is checked again there because the store may be deleted in between.
      QMetaObject::invokeMethod(
          self.data(),
          [self, attempt, answer] {
            if (self) self->handleAnswer(attempt, answer);
          },
          Qt::QueuedConnection);
    });
  });
}

void TransmitterStore::handleAnswer(int attempt, const shared::TransmitterSnapshot& answer) {
  QHash<qint32, std::vector<Transmitter>> grouped = group(answer.transmitters);
  setLoading(false);
  // Only an empty answer with an error fails. A non-empty list that comes with an error still
  // replaces the old one and clears the error.
  if (grouped.isEmpty() && answer.error) {
    setError(q(*answer.error));
    // Only attempt 0 retries. After RETRY_MS it refetches once as attempt 1, and a second failure
    // leaves the error shown and the old list kept.
    if (attempt > 0) return;
    setLoading(true);
    QTimer::singleShot(RETRY_MS, this, [this, attempt] { fetch(attempt + 1); });
    return;
  }
  setError(std::nullopt);
  // An empty answer without an error clears the error but keeps the current list.
  if (grouped.isEmpty()) return;
  setByNorad(std::move(grouped));
  // The task owns copies of the cache object and the ungrouped list, so the write does not depend
  // on the store staying alive.
  QThreadPool::globalInstance()->start([cache = cache_, list = answer.transmitters] { cache.save(list); });
}

void TransmitterStore::loadAmsatStatus() {
  QPointer<TransmitterStore> self(this);
  network_.run([self](VelkorApi& api) {
    api.fetchAmsatStatus([self](const shared::AmsatStatusSnapshot& answer) {
      // A failed status fetch leaves the previous map untouched.
      if (!self || answer.error) return;
      QHash<QString, QString> byName;
      for (const shared::AmsatStatusSummary& s : answer.summaries) byName.insert(q(s.name), q(s.status));
      QMetaObject::invokeMethod(
          self.data(),
          [self, byName] {
            if (!self) return;
            self->amsatStatusByName_ = byName;
            emit self->amsatStatusByNameChanged();
          },
          Qt::QueuedConnection);
    });
  });
}

std::optional<QString> TransmitterStore::amsatStatus(qint32 norad) const {
  // A satellite with no report name in the core's table answers nothing without a lookup.
  const std::string name = VelkorApi::amsatStatusName(norad);
  if (name.empty()) return std::nullopt;
  const auto it = amsatStatusByName_.constFind(q(name));
  if (it == amsatStatusByName_.constEnd()) return std::nullopt;
  return *it;
}

}  // namespace velkor::app
