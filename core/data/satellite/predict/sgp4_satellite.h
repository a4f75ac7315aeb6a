#pragma once
// The SGP4/SDP4 orbit model (Spacetrack Report #3 with the 2006 revision's fixes), WGS-72
// gravity and IAU-82 sidereal time. Built once from one element set; answers position and
// velocity in the true-equator mean-equinox frame for minutes since the element-set epoch.
// A model keeps propagation state (the resonance integrator and the deep-space coefficients
// recomputed from the perturbed inclination), so one model serves one thread at a time;
// the answer for a given time never depends on the times propagated before.

#include <array>
#include <optional>
#include <string>

#include "core/data/satellite/predict/tle_elements.h"

namespace velkor::data::satellite::predict {

// WGS-72 constants of the model.
struct Sgp4Constants {
  static constexpr double pi = 3.141592653589793;
  static constexpr double twopi = 6.283185307179586;
  static constexpr double radiusearthkm = 6378.135;       // equatorial radius, km
  static constexpr double mu = 398600.8;                  // km³/s²
  static constexpr double xke = 0.07436691613317342;      // 60 / sqrt(radius³ / mu), per minute
  static constexpr double vkmpersec = 7.905370510517634;  // km/s per model velocity unit
  static constexpr double tumin = 13.446839696959309;     // minutes per model time unit
  static constexpr double j2 = 0.001082616;
  static constexpr double j3 = -0.00000253881;
  static constexpr double j4 = -0.00000165597;
  static constexpr double j3oj2 = -0.002345069720011528;
  static constexpr double x2o3 = 0.6666666666666666;
  static constexpr double xpdotp = 229.1831180523293;  // 1440 / 2π
};

struct EciState {
  std::array<double, 3> position{};  // km
  std::array<double, 3> velocity{};  // km/s
  double phaseRad = 0;               // mean anomaly before the periodics, [0, 2π)

  bool operator==(const EciState&) const = default;
};

std::string toString(const EciState& s);

// Coefficients of the long-period lunar or solar periodics.
struct Sgp4PeriodicTerms {
  double e2 = 0, e3 = 0, i2 = 0, i3 = 0, l2 = 0, l3 = 0, l4 = 0, gh2 = 0, gh3 = 0, gh4 = 0, h2 = 0, h3 = 0;
};

class Sgp4Satellite {
 public:
  // Never fails; an orbit the model cannot follow answers absent from propagate().
  static Sgp4Satellite fromTle(const ParsedTleElements& tle);

  // tsince: minutes since the epoch, may be negative. Absent when the model fails there
  // (mean motion or eccentricity out of range, negative semi-latus rectum, decay).
  std::optional<EciState> propagate(double tsince);

  const std::string& satnum() const { return satnum_; }
  char method() const { return method_; }
  int isimp() const { return isimp_; }
  int irez() const { return irez_; }
  double argpo() const { return argpo_; }
  double bstar() const { return bstar_; }
  double ecco() const { return ecco_; }
  double inclo() const { return inclo_; }
  double jdsatepoch() const { return jdsatepoch_; }
  double mo() const { return mo_; }
  double no() const { return no_; }  // Brouwer mean motion, rad/min
  double nodeo() const { return nodeo_; }
  double gsto() const { return gsto_; }

 private:
  Sgp4Satellite() = default;
  void initialise();
  void initialiseDeepSpace(double eccsq, double xpidot);
  // Lunar-solar periodics applied to the mean elements (not at initialisation).
  void applyPeriodics(double t, double& ep, double& inclp, double& nodep, double& argpp, double& mp) const;
  // Secular deep-space effects and the resonance integrator; false beyond its span.
  bool deepSpaceSecular(double t, double& em, double& argpm, double& inclm, double& mm, double& nodem, double& nm);

  // Element set.
  std::string satnum_;
  std::int32_t epochyr_ = 0;
  double epochdays_ = 0, jdsatepoch_ = 0, ndot_ = 0, nddot_ = 0, bstar_ = 0;
  double inclo_ = 0, nodeo_ = 0, ecco_ = 0, argpo_ = 0, mo_ = 0, no_ = 0;

  char method_ = 'n';
  int isimp_ = 0;
  // Near-Earth coefficients.
  double aycof_ = 0, con41_ = 0, cc1_ = 0, cc4_ = 0, cc5_ = 0, d2_ = 0, d3_ = 0, d4_ = 0;
  double delmo_ = 0, eta_ = 0, argpdot_ = 0, omgcof_ = 0, sinmao_ = 0, t2cof_ = 0, t3cof_ = 0;
  double t4cof_ = 0, t5cof_ = 0, x1mth2_ = 0, x7thm1_ = 0, mdot_ = 0, nodedot_ = 0, xlcof_ = 0;
  double xmcof_ = 0, nodecf_ = 0, gsto_ = 0;
  // Deep-space lunar-solar terms.
  int irez_ = 0;
  double d2201_ = 0, d2211_ = 0, d3210_ = 0, d3222_ = 0, d4410_ = 0, d4422_ = 0, d5220_ = 0;
  double d5232_ = 0, d5421_ = 0, d5433_ = 0, dedt_ = 0, del1_ = 0, del2_ = 0, del3_ = 0;
  double didt_ = 0, dmdt_ = 0, dnodt_ = 0, domdt_ = 0, xfact_ = 0, xlamo_ = 0, zmol_ = 0, zmos_ = 0;
  Sgp4PeriodicTerms solar_, lunar_;
  // Propagation state.
  double t_ = 0, atime_ = 0, xli_ = 0, xni_ = 0;
};

}  // namespace velkor::data::satellite::predict
