/*
 * A flat list model that gives QML one card per satellite row, with one role per card field. It
 * holds pointers to list items owned by others, and setRows() swaps them in place without a reset.
 * Category names are not stored in the rows: they are looked up on each read from the category
 * manager's current snapshot, reached through the store.
 */
#include "app/satellite/satellite_rows_model.h"

#include <algorithm>

#include <QVariantMap>

#include "app/satellite/satellite_card_format.h"
#include "app/satellite/satellite_category_manager.h"
#include "app/satellite/satellite_store.h"

namespace velkor::app {

namespace {

// Caps the visible chips; categories beyond three are summed up as "+N".
constexpr int MODE_CHIPS = 4;
constexpr int CATEGORY_CHIPS = 3;

// Transmitters without a name get a placeholder, and inverted ones get an "INV: " prefix.
QVariantList radioRows(const SatelliteListItem& item) {
  QVariantList list;
  for (const auto& t : item.radios) {
    const QString name = t.name.empty() ? QStringLiteral("未命名转发器") : QString::fromStdString(t.name);
    list.append(QVariantMap{{"title", (t.inverted ? QStringLiteral("INV: ") : QString()) + name},
                            {"frequencyText", SatelliteCardFormat::frequencyText(t)},
                            {"status", QString::fromStdString(t.status)},
                            {"isActive", t.isActive()}});
  }
  return list;
}

}  // namespace

SatelliteRowsModel::SatelliteRowsModel(const SatelliteStore& store, QObject* parent)
    : QAbstractListModel(parent), store_(store) {}

void SatelliteRowsModel::setRows(QList<const SatelliteListItem*> rows) {
  // Rows are added or removed at the end and the rest change in place, never reset: a
  // reset sends the list view back to its first row, away from what the user is reading.
  const int oldCount = int(rows_.size());
  const int newCount = int(rows.size());
  // rows_ is swapped between begin and end so views see the old count before and the new count
  // after. E.g. going from 10 rows to 7 removes rows 7–9 and then marks rows 0–6 as changed.
  if (newCount < oldCount) {
    beginRemoveRows({}, newCount, oldCount - 1);
    rows_ = std::move(rows);
    endRemoveRows();
  } else if (newCount > oldCount) {
    beginInsertRows({}, oldCount, newCount - 1);
    rows_ = std::move(rows);
    endInsertRows();
  } else {
    rows_ = std::move(rows);
  }
  const int kept = std::min(oldCount, newCount);
  // Rows kept in place may now point to different satellites, so every kept row is reported as
  // changed.
  if (kept > 0) emit dataChanged(index(0), index(kept - 1));
}

// A flat list: a valid parent has no children.
int SatelliteRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant SatelliteRowsModel::data(const QModelIndex& index, int role) const {
  // Returns an empty QVariant for an invalid index or a row past the end.
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const SatelliteListItem& item = *rows_[index.row()];
  // A lambda so the category names are looked up only for the category roles.
  const auto categoryNames = [&] {
    return SatelliteCardFormat::categoryNames(item.categoryIds, store_.categoryManager().snapshot());
  };
  switch (role) {
    case NoradRole: return item.id();
    case NameRole: return item.name;
    case NoradTextRole: return SatelliteCardFormat::noradText(item.id());
    case IsAmateurRole: return item.isAmateur;
    case HasPassRole: return item.pass.has_value();
    case InPassRole: return item.isInPass();
    case ElevationTextRole:
      return item.pass ? SatelliteCardFormat::elevationText(item.pass->maxElevationDeg) : QString();
    case AosTextRole: return item.pass ? SatelliteCardFormat::passTimeText(item.pass->aosMs) : QString();
    case LosTextRole: return item.pass ? SatelliteCardFormat::passTimeText(item.pass->losMs) : QString();
    case LosMsRole: return item.pass ? QVariant::fromValue<qint64>(item.pass->losMs) : QVariant();
    case ReminderEnabledRole: return item.reminderEnabled;
    case AmsatStatusRole: return item.amsatStatus.value_or(QString());
    case AmsatHeardRole: return item.amsatStatus && SatelliteCardFormat::isHeard(*item.amsatStatus);
    // mid() simply returns fewer chips when there are fewer than four modes.
    case ModeChipsRole: return QStringList(item.modes.mid(0, MODE_CHIPS));
    case CategoryChipsRole: return QStringList(categoryNames().mid(0, CATEGORY_CHIPS));
    case CategoryOverflowRole: {
      // E.g. five names give three chips and "+2"; with three or fewer the overflow text is empty.
      const qsizetype extra = categoryNames().size() - CATEGORY_CHIPS;
      return extra > 0 ? QStringLiteral("+%1").arg(extra) : QString();
    }
    // Based on the looked-up names, not on categoryIds directly.
    case CategorisedRole: return !categoryNames().isEmpty();
    case RadioCountRole: return int(item.radios.size());
    case ActiveRadioCountRole:
      return int(std::count_if(item.radios.begin(), item.radios.end(), [](const auto& t) { return t.isActive(); }));
    case RadiosRole: return radioRows(item);
    default: return {};
  }
}

// These keys are the names QML delegates use to read each role.
QHash<int, QByteArray> SatelliteRowsModel::roleNames() const {
  return {{NoradRole, "norad"},
          {NameRole, "name"},
          {NoradTextRole, "noradText"},
          {IsAmateurRole, "isAmateur"},
          {HasPassRole, "hasPass"},
          {InPassRole, "inPass"},
          {ElevationTextRole, "elevationText"},
          {AosTextRole, "aosText"},
          {LosTextRole, "losText"},
          {LosMsRole, "losMs"},
          {ReminderEnabledRole, "reminderEnabled"},
          {AmsatStatusRole, "amsatStatus"},
          {AmsatHeardRole, "amsatHeard"},
          {ModeChipsRole, "modeChips"},
          {CategoryChipsRole, "categoryChips"},
          {CategoryOverflowRole, "categoryOverflow"},
          {CategorisedRole, "categorised"},
          {RadioCountRole, "radioCount"},
          {ActiveRadioCountRole, "activeRadioCount"},
          {RadiosRole, "radios"}};
}

}  // namespace velkor::app
