#pragma once
// Everything the satellite detail screen shows, read from the tracker for one NORAD number
// and turned into ready texts: header, live panel, countdown, sunlight, Doppler, transceivers
// and the SSTV card. The screen's one-second clock is `nowMs` (advanced by tick()). Owns no
// satellite data; the only changes it makes to the tracker are the selection, the
// favourites and the start of a transmitter fetch.

#include <optional>

#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "app/satellite/tracker_screen_model.h"
#include "core/facade/facade_snapshots.h"

namespace velkor::app::satellite {

class SatelliteDetailViewModel : public velkor::app::satellite::TrackerScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qint64 nowMs READ nowMs WRITE setNowMs NOTIFY changed)
  // Header.
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
  Q_PROPERTY(QString noradText READ noradText NOTIFY changed)
  Q_PROPERTY(QString amsatStatus READ amsatStatus NOTIFY changed)  // empty: no chip
  Q_PROPERTY(bool amsatHeard READ amsatHeard NOTIFY changed)
  Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY changed)
  // Live panel.
  Q_PROPERTY(bool hasPosition READ hasPosition NOTIFY changed)
  Q_PROPERTY(QString elevationText READ elevationText NOTIFY changed)
  Q_PROPERTY(QString azimuthText READ azimuthText NOTIFY changed)
  Q_PROPERTY(QString rangeText READ rangeText NOTIFY changed)
  Q_PROPERTY(QString rangeRateText READ rangeRateText NOTIFY changed)
  Q_PROPERTY(QString altitudeText READ altitudeText NOTIFY changed)
  // Countdown and sunlight.
  Q_PROPERTY(bool hasPass READ hasPass NOTIFY changed)
  Q_PROPERTY(QString countdownText READ countdownText NOTIFY changed)
  Q_PROPERTY(QString maxElevationText READ maxElevationText NOTIFY changed)
  Q_PROPERTY(bool eclipsed READ eclipsed NOTIFY changed)
  Q_PROPERTY(QString subpointText READ subpointText NOTIFY changed)
  // Doppler and transceivers.
  Q_PROPERTY(QString downlinkText READ downlinkText NOTIFY changed)
  Q_PROPERTY(QString uplinkText READ uplinkText NOTIFY changed)
  Q_PROPERTY(QString activeCountText READ activeCountText NOTIFY changed)
  Q_PROPERTY(bool hasActiveTransmitter READ hasActiveTransmitter NOTIFY changed)
  // [{title, status, isActive, frequencyText}] in the tracker's order.
  Q_PROPERTY(QVariantList transmitters READ transmitters NOTIFY changed)
  Q_PROPERTY(bool transmittersLoading READ transmittersLoading NOTIFY changed)
  Q_PROPERTY(QString transmitterEmptyText READ transmitterEmptyText NOTIFY changed)
  // SSTV card.
  Q_PROPERTY(bool supportsSstv READ supportsSstv NOTIFY changed)
  Q_PROPERTY(QString sstvText READ sstvText NOTIFY changed)
  Q_PROPERTY(QVariant sstvPreset READ sstvPreset NOTIFY changed)  // "PD-120" or null

 public:
  explicit SatelliteDetailViewModel(QObject* parent = nullptr);

  qint64 nowMs() const { return nowMs_; }
  void setNowMs(qint64 ms);

  QString title() const;
  QString headerTitle() const;
  QString noradText() const;
  QString amsatStatus() const;
  bool amsatHeard() const;
  bool isFavorite() const;

  bool hasPosition() const { return position().has_value(); }
  QString elevationText() const;
  QString azimuthText() const;
  QString rangeText() const;
  QString rangeRateText() const;
  QString altitudeText() const;

  bool hasPass() const { return activePass().has_value(); }
  QString countdownText() const;
  QString maxElevationText() const;
  bool eclipsed() const;
  QString subpointText() const;

  QString downlinkText() const;
  QString uplinkText() const;
  QString activeCountText() const;
  bool hasActiveTransmitter() const;
  QVariantList transmitters() const;
  bool transmittersLoading() const;
  QString transmitterEmptyText() const;

  bool supportsSstv() const;
  QString sstvText() const;
  QVariant sstvPreset() const;

  // The position and the pass of this satellite: none while another one is selected.
  std::optional<facade::PositionSnapshot> position() const;
  std::optional<facade::PassSnapshot> activePass() const;

  // Coming on screen (also when coming back): select this satellite unless it is selected,
  // and start a transmitter fetch unless any transmitters are known or one is running.
  Q_INVOKABLE void appear();
  // The screen's one-second clock: now = the current time.
  Q_INVOKABLE void tick();
  Q_INVOKABLE void toggleFavorite();
  Q_INVOKABLE void retryTransmitters();

 private:
  qint64 nowMs_;
};

}  // namespace velkor::app::satellite
