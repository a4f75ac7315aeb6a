#pragma once
// The navigation value of the app: one case per screen that can be pushed onto a tab's
// stack, six of them with a payload. Plain values with structural equality and hashing;
// never stored, so the case order may change freely between versions.

#include <optional>

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velkor::app {

// The screens, as QML reads them: `Route.SatelliteDetail`. Route values come from `Routes`.
namespace RouteKind {
Q_NAMESPACE
QML_NAMED_ELEMENT(Route)

enum Kind {
  Home,
  Settings,
  About,
  PrivacyPolicy,
  ColorPalette,
  Permissions,
  SatelliteManagement,
  SatelliteFilter,
  SatelliteCategoryManager,
  SatelliteAssignment,  // norad
  SatelliteDetail,      // norad
  SatelliteRadar,       // norad
  SatelliteMap,         // norad
  ReminderList,
  LocationDetail,
  AprsMain,
  AprsSettings,
  AprsStations,
  AprsMessages,
  AprsMap,
  AprsSymbolPicker,
  Ft8Main,
  Ft8Settings,
  SstvMain,  // presetModeName, autoStart
  SstvSettings,
  SstvGallery,  // pickForTx
  SstvTx,
  HfFax,
  AiAssistant,
  AiSettings,
  AiHistory,
  CwPractice,
  CwFreePractice,
  CwTutorial,
  CwMorseCodec,
  QsoLogList,
};
Q_ENUM_NS(Kind)

}  // namespace RouteKind

class Route {
  Q_GADGET
  QML_ANONYMOUS
  Q_PROPERTY(velkor::app::RouteKind::Kind kind READ kind CONSTANT)
  Q_PROPERTY(int norad READ norad CONSTANT)
  Q_PROPERTY(QVariant presetModeName READ presetModeNameVariant CONSTANT)
  Q_PROPERTY(bool autoStart READ autoStart CONSTANT)
  Q_PROPERTY(bool pickForTx READ pickForTx CONSTANT)

 public:
  using Kind = RouteKind::Kind;
  using enum RouteKind::Kind;
  static constexpr int CASE_COUNT = QsoLogList + 1;

  Route() = default;
  // A case without payload; a payload case gets its zero payload.
  static Route plain(Kind kind);
  // satelliteAssignment, satelliteDetail, satelliteRadar or satelliteMap.
  static Route satellite(Kind kind, qint32 norad);
  static Route sstvMain(std::optional<QString> presetModeName, bool autoStart);
  static Route sstvGallery(bool pickForTx);

  Kind kind() const { return kind_; }
  qint32 norad() const { return norad_; }
  const std::optional<QString>& presetModeName() const { return presetModeName_; }
  QVariant presetModeNameVariant() const;
  bool autoStart() const { return autoStart_; }
  bool pickForTx() const { return pickForTx_; }
  static bool hasNorad(Kind kind);

  friend bool operator==(const Route& a, const Route& b) {
    return a.kind_ == b.kind_ && a.norad_ == b.norad_ && a.presetModeName_ == b.presetModeName_ &&
           a.autoStart_ == b.autoStart_ && a.pickForTx_ == b.pickForTx_;
  }
  friend bool operator!=(const Route& a, const Route& b) { return !(a == b); }

 private:
  Kind kind_ = Home;
  qint32 norad_ = 0;
  std::optional<QString> presetModeName_;
  bool autoStart_ = false;
  bool pickForTx_ = false;
};

size_t qHash(const Route& r, size_t seed = 0);

// Builds routes from QML: `Routes.satellite(Route.SatelliteDetail, 25544)`.
class RouteFactory : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Routes)
  QML_SINGLETON
 public:
  using QObject::QObject;
  Q_INVOKABLE velkor::app::Route plain(velkor::app::RouteKind::Kind kind) const { return Route::plain(kind); }
  Q_INVOKABLE velkor::app::Route satellite(velkor::app::RouteKind::Kind kind, int norad) const {
    return Route::satellite(kind, norad);
  }
  // `presetModeName` null or undefined means no preset.
  Q_INVOKABLE velkor::app::Route sstvMain(const QVariant& presetModeName, bool autoStart) const;
  Q_INVOKABLE velkor::app::Route sstvGallery(bool pickForTx) const { return Route::sstvGallery(pickForTx); }
};

}  // namespace velkor::app

Q_DECLARE_METATYPE(velkor::app::Route)
