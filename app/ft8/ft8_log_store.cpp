/*
 * Keeps FT8 decodes as a newest-first list model capped at MAX_ENTRIES and exposes each row's
 * message, detail line and id through QML roles. record() prepends a row and trims the tail inside
 * the model's insert and remove notifications, then emits countChanged. setDecoding() only flips
 * its flag and signals the change.
 */
#include "app/ft8/ft8_log_store.h"

namespace velkor::app {

Ft8LogStore::Ft8LogStore(QObject* parent) : QAbstractListModel(parent) {}

Ft8LogStore& Ft8LogStore::shared() {
  // A function-local static with no parent; QML reaches it through create().
  static Ft8LogStore store(nullptr);
  return store;
}

void Ft8LogStore::setDecoding(bool v) {
  if (v == isDecoding_) return;
  isDecoding_ = v;
  emit isDecodingChanged();
}

const Ft8LogEntry& Ft8LogStore::record(const facade::Ft8DecodedMessage& m) {
  Ft8LogEntry e{QUuid::createUuid(),
                QDateTime::currentDateTime(),
                QString::fromStdString(m.message),
                m.snr,
                m.dtSeconds,
                m.freqHz};
  // The insert is announced at row 0; when 201 rows result, row 200 goes in a separate remove
  // notification.
  beginInsertRows({}, 0, 0);
  decodes_.prepend(std::move(e));
  endInsertRows();
  if (decodes_.size() > MAX_ENTRIES) {
    beginRemoveRows({}, MAX_ENTRIES, count() - 1);
    decodes_.resize(MAX_ENTRIES);
    endRemoveRows();
  }
  emit countChanged();
  // The reference points into decodes_ and is valid only until the list next changes.
  return decodes_.front();
}

QString Ft8LogStore::detailText(const Ft8LogEntry& e) {
  // snr -12, dt 0.237 and freq 1500.4 give "SNR -12 dB · DT 0.24 s · 1500 Hz".
  return QStringLiteral("SNR %1 dB · DT %2 s · %3 Hz").arg(e.snr).arg(e.dtSeconds, 0, 'f', 2).arg(e.freqHz, 0, 'f', 0);
}

// A flat list: any valid parent has no children.
int Ft8LogStore::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant Ft8LogStore::data(const QModelIndex& index, int role) const {
  // Invalid or out-of-range indexes and unknown roles give an empty QVariant.
  if (!index.isValid() || index.row() >= count()) return {};
  const Ft8LogEntry& e = decodes_[index.row()];
  switch (role) {
    case MessageRole: return e.message;
    case DetailRole: return detailText(e);
    case IdRole: return e.id.toString(QUuid::WithoutBraces);
    default: return {};
  }
}

QHash<int, QByteArray> Ft8LogStore::roleNames() const {
  return {{MessageRole, "message"}, {DetailRole, "detail"}, {IdRole, "entryId"}};
}

}  // namespace velkor::app
