#pragma once
// Where the observer station came from (the default, a position fix, or typed by hand), and
// the station typed by hand, kept in the settings under "velkor.station.manual" so that it
// survives a restart: a desktop usually has no position source, and falling back to the
// default station at every start loses the user's entry.
//
// A typed station holds until the user asks for a position fix; fixes that the app requests
// by itself (at start, after the consent) leave it alone. A stored value that is not a valid
// station is ignored and left as it is. GUI thread only.

#include "app/satellite/station_entry.h"

#include <QObject>
#include <QString>
#include <optional>

namespace velkor::app {

class TrackerModel;
class UserDefaults;

enum class StationSource { Default, Fix, Manual };

class StationStore : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString sourceText READ sourceText NOTIFY sourceChanged)

 public:
  static const QString MANUAL_KEY;  // {"latitude": …, "longitude": …, "altitudeM": …}
  static const QString SOURCE_DEFAULT;
  static const QString SOURCE_FIX;
  static const QString SOURCE_MANUAL;

  explicit StationStore(UserDefaults& defaults, QObject* parent = nullptr);
  // Over the standard settings.
  static StationStore& shared();

  StationSource source() const { return source_; }
  QString sourceText() const;
  // The station typed by hand, as stored; nothing when none is stored or it is not valid.
  std::optional<satellite::StationEntry> manualStation() const;

  // Puts the stored hand-typed station into the tracker (start-up); false when there is none.
  bool restore(TrackerModel& model);
  // The user saved the station editor: the entry is stored and the source is "manual".
  void keepManual(const satellite::StationEntry& station);
  // A position fix arrived; `askedByUser` tells a fix the user asked for from one the app
  // requested itself. True when the fix is to move the station: then the stored hand-typed
  // station is dropped and the source is "fix".
  bool acceptFix(bool askedByUser);

 signals:
  void sourceChanged();

 private:
  void setSource(StationSource source);

  UserDefaults& defaults_;
  StationSource source_ = StationSource::Default;
};

}  // namespace velkor::app
