/*
 * Builds Route values through named constructors that fill only the payload their case uses, and
 * hashes them consistently with operator==.
 */
#include "app/shell/route.h"

#include <QVariant>

namespace velkor::app {

Route Route::plain(Kind kind) {
  Route r;
  r.kind_ = kind;
  return r;
}

Route Route::satellite(Kind kind, qint32 norad) {
  Route r = plain(kind);
  // A non-satellite kind keeps norad 0, so satellite(Home, 25544) equals plain(Home).
  r.norad_ = hasNorad(kind) ? norad : 0;
  return r;
}

Route Route::sstvMain(std::optional<QString> presetModeName, bool autoStart) {
  Route r = plain(SstvMain);
  r.presetModeName_ = std::move(presetModeName);
  r.autoStart_ = autoStart;
  return r;
}

Route Route::sstvGallery(bool pickForTx) {
  Route r = plain(SstvGallery);
  r.pickForTx_ = pickForTx;
  return r;
}

bool Route::hasNorad(Kind kind) {
  return kind == SatelliteAssignment || kind == SatelliteDetail || kind == SatelliteRadar || kind == SatelliteMap;
}

QVariant Route::presetModeNameVariant() const { return presetModeName_ ? QVariant(*presetModeName_) : QVariant(); }

// Hashes only the fields that belong to the route's case; the factories leave every other field at
// its default, so equal routes always hash equally.
size_t qHash(const Route& r, size_t seed) {
  QtPrivate::QHashCombine combine;
  seed = combine(seed, static_cast<size_t>(r.kind()));
  if (Route::hasNorad(r.kind())) {
    seed = combine(seed, static_cast<quint32>(r.norad()));
  } else if (r.kind() == Route::SstvMain) {
    // A 1 or 0 tag goes in before the name, so an absent preset and a present one hash apart.
    seed = r.presetModeName() ? combine(combine(seed, 1u), *r.presetModeName()) : combine(seed, 0u);
    seed = combine(seed, r.autoStart() ? 1u : 0u);
  } else if (r.kind() == Route::SstvGallery) {
    seed = combine(seed, r.pickForTx() ? 1u : 0u);
  }
  return seed;
}

Route RouteFactory::sstvMain(const QVariant& presetModeName, bool autoStart) const {
  // A JavaScript undefined arrives as an invalid QVariant and null as a null one; both mean no
  // preset, and anything else is converted to a string.
  if (presetModeName.isNull() || !presetModeName.isValid()) {
    return Route::sstvMain(std::nullopt, autoStart);
  }
  return Route::sstvMain(presetModeName.toString(), autoStart);
}

}  // namespace velkor::app
