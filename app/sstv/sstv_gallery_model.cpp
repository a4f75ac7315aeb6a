/*
 * Exposes a list of SstvImage records to QML by role. Each picture's path and readability are
 * asked of the two functions given at construction on every read, not stored.
 */
#include "app/sstv/sstv_gallery_model.h"

#include <QLocale>
#include <QUrl>

namespace velkor::app {

SstvGalleryModel::SstvGalleryModel(PathOf pathOf, ProblemOf problemOf, QObject* parent)
    : QAbstractListModel(parent), pathOf_(std::move(pathOf)), problemOf_(std::move(problemOf)) {}

// A flat list: only the invalid root index has rows.
int SstvGalleryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant SstvGalleryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const SstvImage& r = rows_[index.row()];
  switch (role) {
    case RecordIdRole: return r.id.toString(QUuid::WithoutBraces).toUpper();
    case PictureUrlRole:
    case HasPictureRole: {
      // Asked once for both roles: a picture that does not read gets an empty URL and false.
      const bool readable = problemOf_(r).isEmpty();
      if (role == HasPictureRole) return readable;
      return readable ? QUrl::fromLocalFile(pathOf_(r)) : QUrl();
    }
    case PictureProblemRole: return problemOf_(r);
    case ModeNameRole: return r.modeName;
    case DateTextRole: return dateText(r.receivedAt);
    default: return {};
  }
}

QHash<int, QByteArray> SstvGalleryModel::roleNames() const {
  return {{RecordIdRole, "recordId"}, {PictureUrlRole, "pictureUrl"}, {HasPictureRole, "hasPicture"},
          {ModeNameRole, "modeName"}, {DateTextRole, "dateText"},     {PictureProblemRole, "pictureProblem"}};
}

void SstvGalleryModel::reset(QList<SstvImage> rows) {
  // Compared before the reset, so countChanged fires only when the number of rows differs.
  const bool countChanges = rows.size() != rows_.size();
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
  if (countChanges) emit countChanged();
}

QString SstvGalleryModel::dateText(const QDateTime& at) {
  // Only the local date is shown, with month and day written without leading zeros.
  return QLocale(QLocale::Chinese, QLocale::China).toString(at.toLocalTime().date(), QStringLiteral("yyyy年M月d日"));
}

}  // namespace velkor::app
