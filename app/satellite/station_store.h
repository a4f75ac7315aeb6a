#pragma once
// The observer station, held here and nowhere else: its coordinates, its grid square and
// zones, where it came from (the default, a position fix, or typed by hand), and the
// station typed by hand, kept in the settings under "velkor.station.manual" so that it
// survives a restart: a desktop usually has no position source, and falling back to the
// default station at every start loses the user's entry.
//
// A typed station holds until the user asks for a position fix; fixes that the app requests
// by itself (at start, after the consent) leave it alone. A stored value that is not a valid
// station is ignored and left as it is. `moved` is said once per move by the user or a fix,
// after all coordinates are in place; whatever depends on the station refreshes on it.
// The field setters move nothing else. GUI thread only; never throws.

#include <optional>

#include <QObject>
#include <QString>

#include "app/satellite/station_entry.h"
#include "core/facade/facade_snapshots.h"

namespace velkor::app {

class UserDefaults;

enum class StationSource { Default, Fix, Manual };

class StationStore : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString sourceText READ sourceText NOTIFY sourceChanged)

 public:
  static constexpr double DEFAULT_LATITUDE = 39.9042;
  static constexpr double DEFAULT_LONGITUDE = 116.4074;
  static constexpr double DEFAULT_ALTITUDE_M = 50;
  static const QString MANUAL_KEY;  // {"latitude": …, "longitude": …, "altitudeM": …}
  static const QString SOURCE_DEFAULT;
  static const QString SOURCE_FIX;
  static const QString SOURCE_MANUAL;

  // At the default station; `restore` puts a stored typed station in place.
  explicit StationStore(UserDefaults& defaults, QObject* parent = nullptr);

  double latitude() const { return latitude_; }
  double longitude() const { return longitude_; }
  double altitudeM() const { return altitudeM_; }
  void setLatitude(double v);
  void setLongitude(double v);
  void setAltitudeM(double v);
  // The grid square and zones of the coordinates as of the last refreshZone, or none with
  // `errorText` saying why.
  const std::optional<facade::ZoneSnapshot>& zone() const { return zone_; }
  const std::optional<QString>& errorText() const { return errorText_; }
  void refreshZone();

  StationSource source() const { return source_; }
  QString sourceText() const;
  // The station typed by hand, as stored; nothing when none is stored or it is not valid.
  std::optional<satellite::StationEntry> manualStation() const;

  // Puts the stored hand-typed station in place (start-up); false when there is none.
  bool restore();
  // The user saved the station editor: the station moves there, the entry is stored and
  // the source is "manual".
  void keepManual(const satellite::StationEntry& station);
  // A position fix arrived; `askedByUser` tells a fix the user asked for from one the app
  // requested itself. True when the station moved to it (altitude kept): then the stored
  // hand-typed station is dropped and the source is "fix".
  bool acceptFix(double latitude, double longitude, bool askedByUser);

 signals:
  void latitudeChanged();
  void longitudeChanged();
  void altitudeMChanged();
  void zoneChanged();
  void errorTextChanged();
  void sourceChanged();
  void moved();

 private:
  void setSource(StationSource source);
  void setErrorText(std::optional<QString> text);

  UserDefaults& defaults_;
  double latitude_ = DEFAULT_LATITUDE;
  double longitude_ = DEFAULT_LONGITUDE;
  double altitudeM_ = DEFAULT_ALTITUDE_M;
  std::optional<facade::ZoneSnapshot> zone_;
  std::optional<QString> errorText_;
  StationSource source_ = StationSource::Default;
};

}  // namespace velkor::app
