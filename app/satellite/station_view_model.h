#pragma once
// The location screen's station and zone texts, and the station editor: its three texts,
// the message of a refused entry, and the save that writes the station into the tracker
// and recomputes what depends on it. The station is never stored on the device.

#include "app/satellite/tracker_screen_model.h"

#include <QtQml/qqmlregistration.h>

namespace velkor::app::satellite {

class StationViewModel : public velkor::app::satellite::TrackerScreenModel {
  Q_OBJECT
  QML_ELEMENT
  // The location screen.
  Q_PROPERTY(QString latitudeValue READ latitudeValue NOTIFY changed)    // "%.4f°"
  Q_PROPERTY(QString longitudeValue READ longitudeValue NOTIFY changed)  // "%.4f°"
  Q_PROPERTY(QString altitudeValue READ altitudeValue NOTIFY changed)    // "%.0f m"
  Q_PROPERTY(QString gridText READ gridText NOTIFY changed)              // "—" without a zone
  Q_PROPERTY(QString cqZoneText READ cqZoneText NOTIFY changed)          // "未知" for none or 0
  Q_PROPERTY(QString ituZoneText READ ituZoneText NOTIFY changed)
  Q_PROPERTY(double latitude READ latitude NOTIFY changed)
  Q_PROPERTY(double longitude READ longitude NOTIFY changed)
  // The editor.
  Q_PROPERTY(QString latitudeText MEMBER latitudeText_ NOTIFY editorChanged)
  Q_PROPERTY(QString longitudeText MEMBER longitudeText_ NOTIFY editorChanged)
  Q_PROPERTY(QString altitudeText MEMBER altitudeText_ NOTIFY editorChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY editorChanged)  // empty: none

 public:
  using TrackerScreenModel::TrackerScreenModel;

  QString latitudeValue() const;
  QString longitudeValue() const;
  QString altitudeValue() const;
  QString gridText() const;
  QString cqZoneText() const;
  QString ituZoneText() const;
  double latitude() const;
  double longitude() const;

  QString errorMessage() const { return errorMessage_; }
  void setTexts(const QString& latitude, const QString& longitude, const QString& altitude);

  // A new editor: no message, the texts from the tracker.
  Q_INVOKABLE void beginEditing();
  // The editor comes on screen: fills the texts from the tracker while the latitude is empty.
  Q_INVOKABLE void fillIfEmpty();
  // Writes altitude, latitude and longitude, then refreshes zone, position, track and next
  // passes. False with `errorMessage` set, and nothing written, for a refused entry.
  Q_INVOKABLE bool save();

 signals:
  void editorChanged();

 private:
  QString latitudeText_;
  QString longitudeText_;
  QString altitudeText_;
  QString errorMessage_;
};

}  // namespace velkor::app::satellite
