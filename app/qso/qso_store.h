#pragma once
// The QSO log: every logged contact, newest first (a stable sort by time, so equal times keep
// their order), kept in "QSO.json" in the app's data folder and rewritten atomically after
// every change. A file that cannot be read is renamed aside before anything is saved, and
// `loadNotice` says so; a file over MAX_FILE_BYTES is neither read nor written over, and
// `loadNotice` says that too; a failed save keeps the change in memory and sets `saveError`.
// Exports write the whole log as ADIF or ADX to a file the user picked. GUI thread only.
// The list model serves the log screen; C++ callers use the typed members.

#include <QAbstractListModel>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/platform/qml_shared.h"
#include "app/qso/qso_entry.h"

namespace velkor::app {

class QsoStore : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(QString loadNotice READ loadNotice NOTIFY loadNoticeChanged)
  Q_PROPERTY(QString saveError READ saveError NOTIFY saveErrorChanged)

 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    CallsignRole,  // upper case, as every screen shows callsigns
    GridRole,      // the locator's standard case: "OM89ab"
    BandNameRole,
    ModeRole,
    IsCompleteRole,
    TimeTextRole,  // "yyyy-MM-dd HH:mm", local time
    FreqTextRole,  // "7.074 MHz"
  };

  // Larger files are not read: a log this size (about 20 000 contacts) loads in well under a
  // second, and a larger one would hold the window while it loads. The file stays as it is.
  static constexpr qint64 MAX_FILE_BYTES = 8 * 1024 * 1024;

  // Loads `filePath` at once.
  explicit QsoStore(const QString& filePath, QObject* parent = nullptr);
  // The process-wide log: "QSO.json" in the app's data folder, loaded on first use.
  static QsoStore& shared();
  // The QML singleton is the process-wide log, owned by C++.
  static QsoStore* create(QQmlEngine*, QJSEngine*) { return qmlSharedInstance(shared()); }

  const QList<QsoEntry>& entries() const { return entries_; }
  QString filePath() const { return filePath_; }
  int count() const { return static_cast<int>(entries_.size()); }
  QString loadNotice() const { return loadNotice_; }
  QString saveError() const { return saveError_; }

  // Each change is made in memory, then saved; false when the save failed.
  bool upsert(const QsoEntry& entry);
  bool remove(const QUuid& id);
  bool removeRows(QList<int> rows);

  // Writes the log in `format` ("xml": ADX, anything else ADIF) to `path` atomically;
  // an empty text on success, else why not.
  QString exportTo(const QString& format, const QString& path) const;

  // For the screens.
  Q_INVOKABLE QVariantMap entryAt(int row) const;
  // A new contact: fresh id, reports "-99", 40m on 7 074 000 Hz, FT8, now, complete.
  Q_INVOKABLE QVariantMap newEntry() const;
  Q_INVOKABLE bool save(const QVariantMap& entry);
  Q_INVOKABLE bool deleteId(const QString& id);
  Q_INVOKABLE bool deleteRow(int row) { return removeRows({row}); }
  Q_INVOKABLE QString exportToUrl(const QString& format, const QUrl& file) const;
  // "Velkor_QSO_<UTC date>_<UTC time>.adi|xml" in the user's documents folder.
  Q_INVOKABLE QUrl suggestedExportUrl(const QString& format) const;
  Q_INVOKABLE void clearLoadNotice();

  // The form's map: callsigns and locators in the form they are shown (StationText), so
  // an entry stored as typed in lower case is edited and saved again normalised.
  static QVariantMap toMap(const QsoEntry& e);
  static QsoEntry fromMap(const QVariantMap& map);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();
  void loadNoticeChanged();
  void saveErrorChanged();

 private:
  void load();
  bool persist();
  void sortNewestFirst();
  void setSaveError(const QString& e);

  QString filePath_;
  QList<QsoEntry> entries_;
  QString loadNotice_;
  QString saveError_;
  // Why saves must not touch the file: it is over the cap, or unreadable and could not be moved aside.
  QString saveBlocked_;
};

}  // namespace velkor::app
