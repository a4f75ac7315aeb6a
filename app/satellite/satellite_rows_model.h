#pragma once
// The visible rows of the satellite list as a Qt model: one card's worth of data per row,
// computed when a delegate asks for it. The rows point into the store's items and are
// replaced by the store before the items change; a replacement keeps the view's place.

#include <QAbstractListModel>

#include "app/satellite/satellite_list_item.h"

namespace velkor::app {

class SatelliteStore;

class SatelliteRowsModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role {
    NoradRole = Qt::UserRole + 1,
    NameRole,
    NoradTextRole,
    IsAmateurRole,
    HasPassRole,
    InPassRole,
    ElevationTextRole,
    AosTextRole,
    LosTextRole,
    LosMsRole,
    ReminderEnabledRole,
    AmsatStatusRole,  // text, empty when there is none
    AmsatHeardRole,
    ModeChipsRole,         // the first four modes
    CategoryChipsRole,     // the first three category names
    CategoryOverflowRole,  // "+N" beyond three names, else empty
    CategorisedRole,
    RadioCountRole,
    ActiveRadioCountRole,
    RadiosRole,  // [{title, frequencyText, status, isActive}]
  };

  SatelliteRowsModel(const SatelliteStore& store, QObject* parent = nullptr);

  void setRows(QList<const SatelliteListItem*> rows);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  const SatelliteStore& store_;
  QList<const SatelliteListItem*> rows_;
};

}  // namespace velkor::app
