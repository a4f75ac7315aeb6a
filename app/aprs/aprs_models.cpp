/*
 * Two Qt list models for QML: one holds stations keyed by callsign, the other messages in arrival
 * order, and each is capped at 10 000 rows. data() builds the display texts on demand from the
 * stored record. The station model keeps rowOf_, an index from callsign to row beside items_,
 * which must be rebuilt whenever rows shift so that upsert finds the right row. Each change is
 * wrapped in the matching begin/end notification, and countChanged follows wherever rows are added
 * or reset.
 */
#include "app/aprs/aprs_models.h"

#include <algorithm>
#include <cmath>

namespace velkor::app::aprs {

QString shortTime(const QDateTime& t) { return t.toLocalTime().toString(QStringLiteral("HH:mm")); }

// A list model has no children, so any valid parent answers zero rows.
int AprsStationModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QHash<int, QByteArray> AprsStationModel::roleNames() const {
  return {{Callsign, "callsign"},     {Latitude, "latitude"},         {Longitude, "longitude"},
          {Comment, "comment"},       {PositionText, "positionText"}, {AltitudeText, "altitudeText"},
          {MotionText, "motionText"}, {TimeText, "timeText"}};
}

QString AprsStationModel::positionText(const AprsStation& s) {
  return QString::number(s.latitude, 'f', 3) + QStringLiteral(", ") + QString::number(s.longitude, 'f', 3);
}

QString AprsStationModel::altitudeText(const AprsStation& s) {
  // The test is written as a negation so that NaN, zero and negative altitudes all give empty
  // text.
  if (!(s.altitudeMeters > 0)) return {};
  return QString::number(s.altitudeMeters, 'f', 0) + QStringLiteral(" m");
}

QString AprsStationModel::motionText(const AprsStation& s) {
  // The text is hidden only when both values are non-positive: course 90 with speed 0 still shows
  // "90° / 0 kt".
  if (s.course <= 0 && s.speedKnots <= 0) return {};
  return QString::number(s.course) + QStringLiteral("° / ") + QString::number(s.speedKnots) + QStringLiteral(" kt");
}

QVariant AprsStationModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const AprsStation& s = items_[index.row()];
  switch (role) {
    case Callsign: return s.callsign;
    case Latitude: return s.latitude;
    case Longitude: return s.longitude;
    case Comment: return s.comment;
    case PositionText: return positionText(s);
    case AltitudeText: return altitudeText(s);
    case MotionText: return motionText(s);
    case TimeText: return shortTime(s.lastHeard);
    default: return {};
  }
}

// Rebuilds the whole callsign index. It must run after any change that shifts rows, or upsert
// would overwrite the wrong station.
void AprsStationModel::reindex() {
  rowOf_.clear();
  rowOf_.reserve(items_.size());
  for (int i = 0; i < count(); ++i) rowOf_.insert(items_[i].callsign, i);
}

qsizetype AprsStationModel::reset(QList<AprsStation> items) {
  beginResetModel();
  items_ = std::move(items);
  // A stored list from another source may repeat a callsign; the first keeps its place.
  QHash<QString, int> seen;
  QList<AprsStation> unique;
  for (AprsStation& s : items_) {
    if (auto it = seen.constFind(s.callsign); it != seen.constEnd()) {
      // A repeated callsign overwrites the earlier slot with the later record, so the last
      // occurrence's data sits at the first occurrence's position.
      unique[*it] = std::move(s);
    } else {
      seen.insert(s.callsign, static_cast<int>(unique.size()));
      unique.append(std::move(s));
    }
  }
  const qsizetype over = std::max<qsizetype>(0, unique.size() - MAX_STATIONS);
  if (over > 0) {
    // The cutoff is the MAX_STATIONS-th latest time heard; ties keep the earlier rows.
    QList<QDateTime> heard;
    heard.reserve(unique.size());
    for (const AprsStation& s : unique) heard.append(s.lastHeard);
    // After nth_element, heard[over] holds the over-th smallest time. With 10 005 stations over is
    // 5, so exactly 10 000 times sit at or after the cutoff.
    std::nth_element(heard.begin(), heard.begin() + over, heard.end());
    const QDateTime cutoff = heard[over];
    // Only as many ties as lie in that kept tail may pass, which keeps the result at exactly
    // MAX_STATIONS; the tied rows that come first in list order take those places.
    qsizetype atCutoff = std::count(heard.begin() + over, heard.end(), cutoff);
    QList<AprsStation> kept;
    kept.reserve(MAX_STATIONS);
    for (AprsStation& s : unique) {
      if (s.lastHeard > cutoff || (s.lastHeard == cutoff && atCutoff-- > 0)) kept.append(std::move(s));
    }
    unique = std::move(kept);
  }
  items_ = std::move(unique);
  reindex();
  endResetModel();
  emit countChanged();
  // The count covers only stations dropped for the cap, not the duplicates merged above.
  return over;
}

void AprsStationModel::upsert(AprsStation station) {
  if (auto it = rowOf_.constFind(station.callsign); it != rowOf_.constEnd()) {
    const int row = *it;
    items_[row] = std::move(station);
    // An update keeps its row, so views repaint only that row and count stays unchanged.
    emit dataChanged(index(row), index(row));
    return;
  }
  if (count() >= MAX_STATIONS) {
    // At the cap, the station heard earliest is removed; on ties min_element picks the first such
    // row.
    const auto oldest = std::min_element(items_.cbegin(), items_.cend(),
                                         [](const auto& a, const auto& b) { return a.lastHeard < b.lastHeard; });
    const int row = static_cast<int>(oldest - items_.cbegin());
    beginRemoveRows({}, row, row);
    items_.removeAt(row);
    // The removal shifts later rows up by one, so the index is rebuilt before the append below.
    reindex();
    endRemoveRows();
  }
  const int row = count();
  beginInsertRows({}, row, row);
  // The new row is the last one, so its index entry is added directly without a rebuild.
  rowOf_.insert(station.callsign, row);
  items_.append(std::move(station));
  endInsertRows();
  emit countChanged();
}

int AprsMessageModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QHash<int, QByteArray> AprsMessageModel::roleNames() const {
  return {{Source, "source"},         {Destination, "destination"},     {Body, "body"},
          {IsOutgoing, "isOutgoing"}, {DirectionText, "directionText"}, {TimeText, "timeText"}};
}

QVariant AprsMessageModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const AprsChatMessage& m = items_[index.row()];
  switch (role) {
    case Source: return m.source;
    case Destination: return m.destination;
    case Body: return m.body;
    case IsOutgoing: return m.isOutgoing;
    case DirectionText: return m.isOutgoing ? QStringLiteral("→ ") + m.destination : QStringLiteral("← ") + m.source;
    case TimeText: return shortTime(m.timestamp);
    default: return {};
  }
}

qsizetype AprsMessageModel::reset(QList<AprsChatMessage> items) {
  beginResetModel();
  items_ = std::move(items);
  const qsizetype over = std::max<qsizetype>(0, items_.size() - MAX_MESSAGES);
  // The oldest messages are dropped from the front: 10 003 stored messages keep the last 10 000
  // and return 3.
  items_.remove(0, over);
  endResetModel();
  emit countChanged();
  return over;
}

void AprsMessageModel::append(AprsChatMessage message) {
  // At the cap the first row, the oldest appended, is removed before the new one is added at the
  // end.
  if (count() >= MAX_MESSAGES) {
    beginRemoveRows({}, 0, 0);
    items_.removeFirst();
    endRemoveRows();
  }
  const int row = count();
  beginInsertRows({}, row, row);
  items_.append(std::move(message));
  endInsertRows();
  emit countChanged();
}

}  // namespace velkor::app::aprs
