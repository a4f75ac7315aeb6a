#pragma once
// List models over the heard stations and the messages, so a screen redraws one row per
// packet instead of the whole list. Texts are formatted here; screens only lay them out.

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include "app/aprs/aprs_records.h"

namespace velkor::app::aprs {

class AprsStationModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  enum Role {
    Callsign = Qt::UserRole + 1,
    Latitude,
    Longitude,
    Comment,
    PositionText,
    AltitudeText,
    MotionText,
    TimeText
  };
  // Stations beyond this many push out the one heard longest ago.
  static constexpr int MAX_STATIONS = 10000;

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(items_.size()); }
  const QList<AprsStation>& items() const { return items_; }
  // Takes a stored list: one station per callsign and at most MAX_STATIONS, the ones heard
  // last, in their order. Answers how many were left out for the cap.
  qsizetype reset(QList<AprsStation> items);
  // Replaces the station with the same callsign (exact text) in its place, or appends.
  void upsert(AprsStation station);

  // Row texts, shared with tests.
  static QString positionText(const AprsStation& s);
  static QString altitudeText(const AprsStation& s);
  static QString motionText(const AprsStation& s);

 signals:
  void countChanged();

 private:
  void reindex();

  QList<AprsStation> items_;
  QHash<QString, int> rowOf_;
};

class AprsMessageModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  enum Role { Source = Qt::UserRole + 1, Destination, Body, IsOutgoing, DirectionText, TimeText };
  // Messages beyond this many push out the oldest.
  static constexpr int MAX_MESSAGES = 10000;

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(items_.size()); }
  const QList<AprsChatMessage>& items() const { return items_; }
  // Takes a stored list, at most the newest MAX_MESSAGES; answers how many were left out.
  qsizetype reset(QList<AprsChatMessage> items);
  void append(AprsChatMessage message);

 signals:
  void countChanged();

 private:
  QList<AprsChatMessage> items_;
};

// "HH:mm" in the local time zone.
QString shortTime(const QDateTime& t);

}  // namespace velkor::app::aprs
