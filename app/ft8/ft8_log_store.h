#pragma once
// The FT8 decode list of this run of the app: newest first, at most 200 entries, in memory
// only; and `isDecoding`, true while a receive slot is being recorded and decoded. GUI thread
// only. The list model serves the FT8 screen.

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include "app/platform/qml_shared.h"
#include "core/facade/ft8_bridge.h"

namespace velkor::app {

struct Ft8LogEntry {
  QUuid id;
  QDateTime time;  // when the decode was listed
  QString message;
  qint64 snr = 0;  // dB
  double dtSeconds = 0;
  double freqHz = 0;
  bool operator==(const Ft8LogEntry&) const = default;
};

class Ft8LogStore : public QAbstractListModel {
  Q_OBJECT
  QML_NAMED_ELEMENT(Ft8Log)
  QML_SINGLETON
  Q_PROPERTY(bool isDecoding READ isDecoding NOTIFY isDecodingChanged)
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  static constexpr int MAX_ENTRIES = 200;
  enum Role { MessageRole = Qt::UserRole + 1, DetailRole, IdRole };

  // No default argument: QML must take the shared instance from create(), not make one.
  explicit Ft8LogStore(QObject* parent);
  static Ft8LogStore& shared();
  static Ft8LogStore* create(QQmlEngine*, QJSEngine*) { return qmlSharedInstance(shared()); }

  const QList<Ft8LogEntry>& decodes() const { return decodes_; }
  int count() const { return static_cast<int>(decodes_.size()); }
  bool isDecoding() const { return isDecoding_; }
  void setDecoding(bool v);
  const Ft8LogEntry& record(const facade::Ft8DecodedMessage& message);

  // "SNR -12 dB · DT 0.24 s · 1500 Hz".
  static QString detailText(const Ft8LogEntry& e);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void isDecodingChanged();
  void countChanged();

 private:
  QList<Ft8LogEntry> decodes_;
  bool isDecoding_ = false;
};

}  // namespace velkor::app
