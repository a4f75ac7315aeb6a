#pragma once
// The satellites' radios: the transmitter list grouped by NORAD number (restored from its
// cache file, fetched through the network runner, retried once after a failure, written
// back to the file) and the latest AMSAT status reports by report name.
//
// GUI thread only; the downloads run on the injected runner and hand their outcome back to
// the GUI thread. A failed fetch keeps the list it had; a failed AMSAT fetch is ignored.

#include <optional>
#include <vector>

#include <QHash>
#include <QObject>
#include <QString>

#include "app/satellite/transmitter_disk_cache.h"
#include "core/facade/facade_snapshots.h"
#include "core/shared/transmitter.h"

namespace velkor::app {

class NetworkRunner;

class TransmitterStore : public QObject {
  Q_OBJECT

 public:
  using Transmitter = shared::Transmitter;
  static constexpr int RETRY_MS = 5000;

  // The cache file lives in `cacheDirectory` (empty: the per-user cache folder).
  TransmitterStore(NetworkRunner& network, const QString& cacheDirectory, QObject* parent = nullptr);

  const QHash<qint32, std::vector<Transmitter>>& byNorad() const { return byNorad_; }
  bool isLoading() const { return isLoading_; }
  const std::optional<QString>& error() const { return error_; }
  QString statusText() const;
  const QHash<QString, QString>& amsatStatusByName() const { return amsatStatusByName_; }
  // The latest AMSAT status of a satellite, or nothing without a report name or report.
  std::optional<QString> amsatStatus(qint32 norad) const;

  // Puts the list of an earlier run in place, when there is one.
  void restore();
  // Ignored while a fetch (or its retry) runs.
  void load();
  void loadAmsatStatus();

 signals:
  void byNoradChanged();
  void isLoadingChanged();
  void errorChanged();
  void statusTextChanged();
  void amsatStatusByNameChanged();

 private:
  void fetch(int attempt);
  void handleAnswer(int attempt, const shared::TransmitterSnapshot& answer);
  void setByNorad(QHash<qint32, std::vector<Transmitter>> grouped);
  void setLoading(bool v);
  void setError(std::optional<QString> error);

  NetworkRunner& network_;
  QHash<qint32, std::vector<Transmitter>> byNorad_;
  bool isLoading_ = false;
  std::optional<QString> error_;
  QHash<QString, QString> amsatStatusByName_;
  TransmitterDiskCache cache_;
};

}  // namespace velkor::app
