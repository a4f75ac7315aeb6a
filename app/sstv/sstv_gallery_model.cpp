#include "app/sstv/sstv_gallery_model.h"

#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace velkor::app {

SstvGalleryModel::SstvGalleryModel(PathOf pathOf, QObject* parent)
    : QAbstractListModel(parent), pathOf_(std::move(pathOf)) {}

int SstvGalleryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant SstvGalleryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const SstvImage& r = rows_[index.row()];
    switch (role) {
    case RecordIdRole: return r.id.toString(QUuid::WithoutBraces).toUpper();
    case PictureUrlRole:
    case HasPictureRole: {
        const QString path = pathOf_(r);
        const bool there = !path.isEmpty() && QFileInfo::exists(path);
        if (role == HasPictureRole) return there;
        return there ? QUrl::fromLocalFile(path) : QUrl();
    }
    case ModeNameRole: return r.modeName;
    case DateTextRole: return dateText(r.receivedAt);
    default: return {};
    }
}

QHash<int, QByteArray> SstvGalleryModel::roleNames() const {
    return {{RecordIdRole, "recordId"}, {PictureUrlRole, "pictureUrl"}, {HasPictureRole, "hasPicture"}, {ModeNameRole, "modeName"},
            {DateTextRole, "dateText"}};
}

void SstvGalleryModel::reset(QList<SstvImage> rows) {
    const bool countChanges = rows.size() != rows_.size();
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    if (countChanges) emit countChanged();
}

QString SstvGalleryModel::dateText(const QDateTime& at) {
    return QLocale(QLocale::Chinese, QLocale::China).toString(at.toLocalTime().date(), QStringLiteral("yyyy年M月d日"));
}

}  // namespace velkor::app
