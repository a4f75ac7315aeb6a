#pragma once
// The gallery's pictures as a list model for the grid, newest first: the record's id, the
// URL of its picture and whether there is one (none when the file is gone or does not read
// as a picture, with the reason), the mode name and the receive date in the Chinese locale.
// Refreshed by the store on the GUI thread.

#include <functional>

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include "app/sstv/sstv_image.h"

namespace velkor::app {

class SstvGalleryModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the SSTV store")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    RecordIdRole = Qt::UserRole + 1,
    PictureUrlRole,
    HasPictureRole,
    ModeNameRole,
    DateTextRole,
    PictureProblemRole
  };
  using PathOf = std::function<QString(const SstvImage&)>;
  // "" when the record's picture reads, else why not.
  using ProblemOf = std::function<QString(const SstvImage&)>;

  SstvGalleryModel(PathOf pathOf, ProblemOf problemOf, QObject* parent = nullptr);

  int count() const { return static_cast<int>(rows_.size()); }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void reset(QList<SstvImage> rows);
  // The receive date as the gallery shows it.
  static QString dateText(const QDateTime& at);

 signals:
  void countChanged();

 private:
  PathOf pathOf_;
  ProblemOf problemOf_;
  QList<SstvImage> rows_;
};

}  // namespace velkor::app
