#pragma once
// The location screen's station, its source and zone texts, and the station editor: its
// three texts, the message of a refused entry, and the save that moves the tracker's station
// (which then refreshes what depends on it) and keeps the typed station for later runs.

#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "app/satellite/tracker_screen_model.h"

namespace velkor::app {
class StationStore;
}

namespace velkor::app::satellite {

class StationViewModel : public velkor::app::satellite::TrackerScreenModel {
  Q_OBJECT
  QML_ELEMENT
  // The location screen.
  Q_PROPERTY(QString latitudeValue READ latitudeValue NOTIFY changed)    // "%.4f°"
  Q_PROPERTY(QString longitudeValue READ longitudeValue NOTIFY changed)  // "%.4f°"
  Q_PROPERTY(QString altitudeValue READ altitudeValue NOTIFY changed)    // "%.0f m"
  // Where the station came from: the default, a position fix, or typed by hand.
  Q_PROPERTY(QString sourceText READ sourceText NOTIFY sourceChanged)
  Q_PROPERTY(QString gridText READ gridText NOTIFY changed)      // "—" without a zone
  Q_PROPERTY(QString cqZoneText READ cqZoneText NOTIFY changed)  // "未知" for none or 0
  Q_PROPERTY(QString ituZoneText READ ituZoneText NOTIFY changed)
  Q_PROPERTY(double latitude READ latitude NOTIFY changed)
  Q_PROPERTY(double longitude READ longitude NOTIFY changed)
  // The editor.
  Q_PROPERTY(QString latitudeText MEMBER latitudeText_ NOTIFY editorChanged)
  Q_PROPERTY(QString longitudeText MEMBER longitudeText_ NOTIFY editorChanged)
  Q_PROPERTY(QString altitudeText MEMBER altitudeText_ NOTIFY editorChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY editorChanged)  // empty: none

 public:
  // The station is the tracker's.
  explicit StationViewModel(QObject* parent = nullptr);

  QString latitudeValue() const;
  QString longitudeValue() const;
  QString altitudeValue() const;
  QString gridText() const;
  QString cqZoneText() const;
  QString ituZoneText() const;
  double latitude() const;
  double longitude() const;
  QString sourceText() const;

  QString errorMessage() const { return errorMessage_; }
  void setTexts(const QString& latitude, const QString& longitude, const QString& altitude);

  // A new editor: no message, the texts from the tracker.
  Q_INVOKABLE void beginEditing();
  // The editor comes on screen: fills the texts from the tracker while the latitude is empty.
  Q_INVOKABLE void fillIfEmpty();
  // Moves the station to the entry, which refreshes zone, position, track and next passes.
  // False with `errorMessage` set, and nothing written, for a refused entry.
  Q_INVOKABLE bool save();

 signals:
  void editorChanged();
  void sourceChanged();

 private:
  // Follows the tracker's station for its source.
  void followStation();

  QPointer<StationStore> station_;
  QString latitudeText_;
  QString longitudeText_;
  QString altitudeText_;
  QString errorMessage_;
};

}  // namespace velkor::app::satellite
