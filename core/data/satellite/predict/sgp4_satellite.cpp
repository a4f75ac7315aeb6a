/*
 * Implements the SGP4 orbit model with its deep-space branch. fromTle copies the parsed elements
 * into members and calls initialise, which turns the element set's mean motion into Brouwer's and
 * computes drag and gravity coefficients once. For periods of 225 minutes or more, initialise also
 * sets up the lunar-solar and resonance terms. propagate maps minutes since epoch to an inertial
 * position (km), a velocity (km/s) and a mean anomaly in [0, 2π). It applies, in order, secular
 * drift, the deep-space secular and periodic terms, Kepler's equation and the short-period
 * corrections; any failing step answers absent. propagate also rewrites the resonance cache and
 * several inclination coefficients, so one object's calls must be made one at a time.
 */
#include "core/data/satellite/predict/sgp4_satellite.h"

#include <cmath>

#include "core/data/satellite/predict/orbit_math.h"
#include "core/shared/text/text.h"

namespace velkor::data::satellite::predict {

namespace {

using C = Sgp4Constants;

// Epoch of the model's day count: 1950 January 0.0 as a Julian date.
constexpr double JD_1950 = 2433281.5;
// Inclination divisor guard near 180 degrees.
constexpr double TEMP4 = 1.5e-12;
// Earth rotation in radians per minute, as the resonance terms use it.
constexpr double RPTIM = 4.37526908801129966e-3;
// Lunar and solar mean motions (rad/min) and eccentricities of the periodics.
constexpr double ZNS = 1.19459e-5;
constexpr double ZES = 0.01675;
constexpr double ZNL = 1.5835218e-4;
constexpr double ZEL = 0.05490;
// Inclination within this of 0 or π drops the node terms of the lunar-solar secular rates.
constexpr double NEAR_EQUATORIAL = 5.2359877e-2;
// About 190 years: the resonance integrator takes one step per 720 minutes of this.
constexpr double MAX_RESONANT_SPAN_MINUTES = 1.0e8;

// What the lunar-solar theory needs of one perturbing body (the Sun or the Moon) at epoch.
struct BodyTerms {
  double s1, s2, s3, s4, s5, s6, s7;
  double z1, z2, z3, z11, z12, z13, z21, z22, z23, z31, z32, z33;
};

// The lunar and solar geometry at epoch (dscom of the published model).
struct Dscom {
  double sinim, cosim, emsq, zmol, zmos;
  BodyTerms sun, moon;
};

// Runs one loop body twice, first with the Sun's fixed geometry and then with the Moon's, which
// depends on the lunar node xnodce computed from day. The returned zmol and zmos are the two
// bodies' mean anomalies, which periodicDelta advances in time.
Dscom dscom(double epoch, double ep, double argpp, double tc, double inclp, double nodep, double np) {
  constexpr double c1ss = 2.9864797e-6;
  constexpr double c1l = 4.7968065e-7;
  constexpr double zsinis = 0.39785416;
  constexpr double zcosis = 0.91744867;
  constexpr double zcosgs = 0.1945905;
  constexpr double zsings = -0.98088458;

  Dscom d{};
  const double em = ep;
  const double snodm = std::sin(nodep);
  const double cnodm = std::cos(nodep);
  const double sinomm = std::sin(argpp);
  const double cosomm = std::cos(argpp);
  d.sinim = std::sin(inclp);
  d.cosim = std::cos(inclp);
  d.emsq = em * em;
  const double betasq = 1.0 - d.emsq;
  const double rtemsq = std::sqrt(betasq);

  // day is on the scale the lunar and solar series use; tc is in minutes since epoch and is 0 at
  // the only call.
  const double day = epoch + 18261.5 + tc / 1440.0;
  const double xnodce = std::fmod(4.5236020 - 9.2422029e-4 * day, C::twopi);
  const double stem = std::sin(xnodce);
  const double ctem = std::cos(xnodce);
  const double zcosil = 0.91375164 - 0.03568096 * ctem;
  const double zsinil = std::sqrt(1.0 - zcosil * zcosil);
  const double zsinhl = 0.089683511 * stem / zsinil;
  const double zcoshl = std::sqrt(1.0 - zsinhl * zsinhl);
  const double gam = 5.8351514 + 0.0019443680 * day;
  double zx = 0.39785416 * stem / zsinil;
  const double zy = zcoshl * ctem + 0.91744867 * zsinhl * stem;
  zx = std::atan2(zx, zy);
  zx = gam + zx - xnodce;
  const double zcosgl = std::cos(zx);
  const double zsingl = std::sin(zx);

  // First pass: the Sun; second pass: the Moon.
  double zcosg = zcosgs, zsing = zsings, zcosi = zcosis, zsini = zsinis;
  double zcosh = cnodm, zsinh = snodm, cc = c1ss;
  const double xnoi = 1.0 / np;
  // Iterating over the two pointers lets one block fill sun on the first pass and moon on the
  // second; the geometry variables are switched to the Moon's at the end of the first pass.
  for (BodyTerms* body : {&d.sun, &d.moon}) {
    BodyTerms& b = *body;
    const double a1 = zcosg * zcosh + zsing * zcosi * zsinh;
    const double a3 = -zsing * zcosh + zcosg * zcosi * zsinh;
    const double a7 = -zcosg * zsinh + zsing * zcosi * zcosh;
    const double a8 = zsing * zsini;
    const double a9 = zsing * zsinh + zcosg * zcosi * zcosh;
    const double a10 = zcosg * zsini;
    const double a2 = d.cosim * a7 + d.sinim * a8;
    const double a4 = d.cosim * a9 + d.sinim * a10;
    const double a5 = -d.sinim * a7 + d.cosim * a8;
    const double a6 = -d.sinim * a9 + d.cosim * a10;

    const double x1 = a1 * cosomm + a2 * sinomm;
    const double x2 = a3 * cosomm + a4 * sinomm;
    const double x3 = -a1 * sinomm + a2 * cosomm;
    const double x4 = -a3 * sinomm + a4 * cosomm;
    const double x5 = a5 * sinomm;
    const double x6 = a6 * sinomm;
    const double x7 = a5 * cosomm;
    const double x8 = a6 * cosomm;

    b.z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
    b.z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
    b.z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
    b.z1 = 3.0 * (a1 * a1 + a2 * a2) + b.z31 * d.emsq;
    b.z2 = 6.0 * (a1 * a3 + a2 * a4) + b.z32 * d.emsq;
    b.z3 = 3.0 * (a3 * a3 + a4 * a4) + b.z33 * d.emsq;
    b.z11 = -6.0 * a1 * a5 + d.emsq * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
    b.z12 = -6.0 * (a1 * a6 + a3 * a5) + d.emsq * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
    b.z13 = -6.0 * a3 * a6 + d.emsq * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
    b.z21 = 6.0 * a2 * a5 + d.emsq * (24.0 * x1 * x5 - 6.0 * x3 * x7);
    b.z22 = 6.0 * (a4 * a5 + a2 * a6) + d.emsq * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
    b.z23 = 6.0 * a4 * a6 + d.emsq * (24.0 * x2 * x6 - 6.0 * x4 * x8);
    b.z1 = b.z1 + b.z1 + betasq * b.z31;
    b.z2 = b.z2 + b.z2 + betasq * b.z32;
    b.z3 = b.z3 + b.z3 + betasq * b.z33;
    b.s3 = cc * xnoi;
    b.s2 = -0.5 * b.s3 / rtemsq;
    b.s4 = b.s3 * rtemsq;
    b.s1 = -15.0 * em * b.s4;
    b.s5 = x1 * x3 + x2 * x4;
    b.s6 = x2 * x3 + x1 * x4;
    b.s7 = x2 * x4 - x1 * x3;

    // The Moon's geometry for the second pass.
    zcosg = zcosgl;
    zsing = zsingl;
    zcosi = zcosil;
    zsini = zsinil;
    zcosh = zcoshl * cnodm + zsinhl * snodm;
    zsinh = snodm * zcoshl - cnodm * zsinhl;
    cc = c1l;
  }

  // Reduced modulo 2π; fmod can leave these negative, which the sines and cosines in periodicDelta
  // accept.
  d.zmol = std::fmod(4.7199672 + 0.22997150 * day - gam, C::twopi);
  d.zmos = std::fmod(6.2565837 + 0.017201977 * day, C::twopi);
  return d;
}

// Coefficients of one body's long-period periodics; zes is the body's orbit eccentricity.
Sgp4PeriodicTerms periodicTerms(const BodyTerms& b, double emsq, double zes) {
  // Each coefficient pairs with f2, f3 or sin zf in periodicDelta; only l4 and gh4 carry the
  // body's own orbit eccentricity zes.
  Sgp4PeriodicTerms p;
  p.e2 = 2.0 * b.s1 * b.s6;
  p.e3 = 2.0 * b.s1 * b.s7;
  p.i2 = 2.0 * b.s2 * b.z12;
  p.i3 = 2.0 * b.s2 * (b.z13 - b.z11);
  p.l2 = -2.0 * b.s3 * b.z2;
  p.l3 = -2.0 * b.s3 * (b.z3 - b.z1);
  p.l4 = -2.0 * b.s3 * (-21.0 - 9.0 * emsq) * zes;
  p.gh2 = 2.0 * b.s4 * b.z32;
  p.gh3 = 2.0 * b.s4 * (b.z33 - b.z31);
  p.gh4 = -18.0 * b.s4 * zes;
  p.h2 = -2.0 * b.s2 * b.z22;
  p.h3 = -2.0 * b.s2 * (b.z23 - b.z21);
  return p;
}

// One body's secular rates of eccentricity, inclination, mean anomaly, perigee and node;
// zn is the body's mean motion.
struct SecularRates {
  double e, i, m, gh, h;
};

// Rates per minute: each is the body's mean motion zn times its s and z terms; initialiseDeepSpace
// sums the Sun's and the Moon's rates.
SecularRates secularRates(const BodyTerms& b, double emsq, double zn) {
  return {b.s1 * zn * b.s5, b.s2 * zn * (b.z11 + b.z13), -zn * b.s3 * (b.z1 + b.z3 - 14.0 - 6.0 * emsq),
          b.s4 * zn * (b.z31 + b.z33 - 6.0), -zn * b.s2 * (b.z21 + b.z23)};
}

// The periodic changes of e, i, l, perigee and node a body causes at time t.
struct PeriodicDelta {
  double e, i, l, gh, h;
};

PeriodicDelta periodicDelta(const Sgp4PeriodicTerms& p, double zmo, double zn, double zes, double t) {
  // zf adds the first equation-of-centre term to the body's mean anomaly at t minutes, which
  // approximates its true anomaly.
  const double zm = zmo + zn * t;
  const double zf = zm + 2.0 * zes * std::sin(zm);
  const double sinzf = std::sin(zf);
  // f2 and f3 are the second-harmonic weights of the coefficients; with sinzf 0, f2 is -0.25 and
  // f3 is 0.
  const double f2 = 0.5 * sinzf * sinzf - 0.25;
  const double f3 = -0.5 * sinzf * std::cos(zf);
  return {p.e2 * f2 + p.e3 * f3, p.i2 * f2 + p.i3 * f3, p.l2 * f2 + p.l3 * f3 + p.l4 * sinzf,
          p.gh2 * f2 + p.gh3 * f3 + p.gh4 * sinzf, p.h2 * f2 + p.h3 * f3};
}

// The six 12-hour resonance coefficients g211 … g520, by eccentricity band.
struct Quadruple {
  double g211, g310, g322, g410, g422, g520;
};

// An eccentricity up to 0.65 uses the first set for all six coefficients; above that, five share a
// second set and g520 splits again at 0.715.
Quadruple halfDayCoefficients(double em, double emsq, double eoc) {
  if (em <= 0.65) {
    return {3.616 - 13.2470 * em + 16.2900 * emsq,
            -19.302 + 117.3900 * em - 228.4190 * emsq + 156.5910 * eoc,
            -18.9068 + 109.7927 * em - 214.6334 * emsq + 146.5816 * eoc,
            -41.122 + 242.6940 * em - 471.0940 * emsq + 313.9530 * eoc,
            -146.407 + 841.8800 * em - 1629.014 * emsq + 1083.4350 * eoc,
            -532.114 + 3017.977 * em - 5740.032 * emsq + 3708.2760 * eoc};
  }
  const double g520 = em > 0.715 ? -5149.66 + 29936.92 * em - 54087.36 * emsq + 31324.56 * eoc
                                 : 1464.74 - 4664.75 * em + 3763.64 * emsq;
  return {-72.099 + 331.819 * em - 508.738 * emsq + 266.724 * eoc,
          -346.844 + 1582.851 * em - 2415.925 * emsq + 1246.113 * eoc,
          -342.585 + 1554.908 * em - 2366.899 * emsq + 1215.972 * eoc,
          -1052.797 + 4758.686 * em - 7193.992 * emsq + 3651.957 * eoc,
          -3581.690 + 16178.110 * em - 24462.770 * emsq + 12422.520 * eoc,
          g520};
}

std::string formatVector(const std::array<double, 3>& v) {
  using velkor::shared::text::formatDouble;
  return "[" + formatDouble(v[0]) + ", " + formatDouble(v[1]) + ", " + formatDouble(v[2]) + "]";
}

}  // namespace

std::string toString(const EciState& s) {
  return "EciState(position=" + formatVector(s.position) + ", velocity=" + formatVector(s.velocity) +
         ", phaseRad=" + velkor::shared::text::formatDouble(s.phaseRad) + ")";
}

// Every element is copied before initialise runs, because initialise reads them and overwrites no_
// with Brouwer's mean motion.
Sgp4Satellite Sgp4Satellite::fromTle(const ParsedTleElements& tle) {
  Sgp4Satellite s;
  s.satnum_ = std::to_string(tle.catalogNumber);
  s.epochyr_ = tle.epochYear;
  s.epochdays_ = tle.epochDays;
  s.jdsatepoch_ = tle.jdsatepoch;
  s.ndot_ = tle.ndotRadMin2;
  s.nddot_ = tle.nddotRadMin3;
  s.bstar_ = tle.bstar;
  s.inclo_ = tle.inclinationRad;
  s.nodeo_ = tle.raanRad;
  s.ecco_ = tle.eccentricity;
  s.argpo_ = tle.argPerigeeRad;
  s.mo_ = tle.meanAnomalyRad;
  s.no_ = tle.meanMotionRadMin;
  s.initialise();
  return s;
}

void Sgp4Satellite::initialise() {
  // Atmosphere model: s and q0 parameters in Earth radii.
  const double ss = 78.0 / C::radiusearthkm + 1.0;
  const double qzms2ttemp = (120.0 - 78.0) / C::radiusearthkm;
  const double qzms2t = qzms2ttemp * qzms2ttemp * qzms2ttemp * qzms2ttemp;

  // The near-Earth method is the default; initialiseDeepSpace switches it to 'd'.
  method_ = 'n';
  t_ = 0.0;

  // initl: Brouwer mean motion and the orbit's shape functions.
  const double eccsq = ecco_ * ecco_;
  const double omeosq = 1.0 - eccsq;
  const double rteosq = std::sqrt(omeosq);
  const double cosio = std::cos(inclo_);
  const double cosio2 = cosio * cosio;
  // ak is the semi-major axis in Earth radii from Kepler's third law in model units, a = (xke /
  // n)^(2/3).
  const double ak = std::pow(C::xke / no_, C::x2o3);
  const double d1 = 0.75 * C::j2 * (3.0 * cosio2 - 1.0) / (rteosq * omeosq);
  // Two rounds of the J2 correction del recover Brouwer's mean motion. no_ is overwritten, so
  // everything after this point sees only the corrected value.
  double del = d1 / (ak * ak);
  const double adel = ak * (1.0 - del * del - del * (1.0 / 3.0 + 134.0 * del * del / 81.0));
  del = d1 / (adel * adel);
  no_ = no_ / (1.0 + del);
  const double ao = std::pow(C::xke / no_, C::x2o3);
  const double sinio = std::sin(inclo_);
  const double po = ao * omeosq;
  const double con42 = 1.0 - 5.0 * cosio2;
  con41_ = -con42 - cosio2 - cosio2;
  const double posq = po * po;
  const double rp = ao * (1.0 - ecco_);
  // The sidereal angle at epoch is the reference for the resonance angles.
  gsto_ = OrbitMath::gmst(jdsatepoch_);

  if (omeosq >= 0.0 || no_ >= 0.0) {
    // rp is the perigee distance in Earth radii, so this test means a perigee height below 220 km;
    // such orbits use the simpler drag model and skip d2_ through t5cof_.
    isimp_ = rp < 220.0 / C::radiusearthkm + 1.0 ? 1 : 0;
    double sfour = ss;
    double qzms24 = qzms2t;
    const double perige = (rp - 1.0) * C::radiusearthkm;
    // Perigees below 156 km lower s; below 98 km s is 20 km.
    if (perige < 156.0) {
      // Example: a perigee of 120 km gives sfour = 42 km and qzms24 from 120 - 42 = 78 km; sfour
      // then becomes 1 + 42 / radius. Below 98 km, sfour is fixed at 20 km.
      sfour = perige - 78.0;
      if (perige < 98.0) sfour = 20.0;
      const double qzms24temp = (120.0 - sfour) / C::radiusearthkm;
      qzms24 = qzms24temp * qzms24temp * qzms24temp * qzms24temp;
      sfour = sfour / C::radiusearthkm + 1.0;
    }
    const double pinvsq = 1.0 / posq;
    const double tsi = 1.0 / (ao - sfour);
    // tsi = 1 / (ao - sfour), so eta_ grows as the orbit nears the density height; psisq takes an
    // absolute value to keep the 3.5 power real.
    eta_ = ao * ecco_ * tsi;
    const double etasq = eta_ * eta_;
    const double eeta = ecco_ * eta_;
    const double psisq = std::fabs(1.0 - etasq);
    const double coef = qzms24 * std::pow(tsi, 4.0);
    const double coef1 = coef / std::pow(psisq, 3.5);
    const double cc2 = coef1 * no_ *
                       (ao * (1.0 + 1.5 * etasq + eeta * (4.0 + etasq)) +
                        0.375 * C::j2 * tsi / psisq * con41_ * (8.0 + 3.0 * etasq * (8.0 + etasq)));
    // cc1_ is the main drag coefficient and is zero when bstar_ is; that removes drag from tempa,
    // the node term and the mean-longitude terms.
    cc1_ = bstar_ * cc2;
    double cc3 = 0.0;
    // cc3, and xmcof_ below, divide by the eccentricity, so both stay zero for near-circular
    // orbits with e ≤ 1e-4.
    if (ecco_ > 1.0e-4) cc3 = -2.0 * coef * tsi * C::j3oj2 * no_ * sinio / ecco_;
    x1mth2_ = 1.0 - cosio2;
    cc4_ = 2.0 * no_ * coef1 * ao * omeosq *
           (eta_ * (2.0 + 0.5 * etasq) + ecco_ * (0.5 + 2.0 * etasq) -
            C::j2 * tsi / (ao * psisq) *
                (-3.0 * con41_ * (1.0 - 2.0 * eeta + etasq * (1.5 - 0.5 * eeta)) +
                 0.75 * x1mth2_ * (2.0 * etasq - eeta * (1.0 + etasq)) * std::cos(2.0 * argpo_)));
    cc5_ = 2.0 * coef1 * ao * omeosq * (1.0 + 2.75 * (etasq + eeta) + eeta * etasq);
    const double cosio4 = cosio2 * cosio2;
    const double temp1 = 1.5 * C::j2 * pinvsq * no_;
    const double temp2 = 0.5 * temp1 * C::j2 * pinvsq;
    const double temp3 = -0.46875 * C::j4 * pinvsq * pinvsq * no_;
    // Secular rates per minute of mean anomaly, perigee and node from J2 and J4; propagate
    // advances the elements linearly with them.
    mdot_ = no_ + 0.5 * temp1 * rteosq * con41_ + 0.0625 * temp2 * rteosq * (13.0 - 78.0 * cosio2 + 137.0 * cosio4);
    argpdot_ = -0.5 * temp1 * con42 + 0.0625 * temp2 * (7.0 - 114.0 * cosio2 + 395.0 * cosio4) +
               temp3 * (3.0 - 36.0 * cosio2 + 49.0 * cosio4);
    const double xhdot1 = -temp1 * cosio;
    nodedot_ = xhdot1 + (0.5 * temp2 * (4.0 - 19.0 * cosio2) + 2.0 * temp3 * (3.0 - 7.0 * cosio2)) * cosio;
    const double xpidot = argpdot_ + nodedot_;
    omgcof_ = bstar_ * cc3 * std::cos(argpo_);
    xmcof_ = 0.0;
    if (ecco_ > 1.0e-4) xmcof_ = -C::x2o3 * coef * bstar_ / eeta;
    nodecf_ = 3.5 * omeosq * xhdot1 * cc1_;
    t2cof_ = 1.5 * cc1_;
    // Guard the division for an inclination of 180 degrees.
    if (std::fabs(cosio + 1.0) > 1.5e-12) {
      xlcof_ = -0.25 * C::j3oj2 * sinio * (3.0 + 5.0 * cosio) / (1.0 + cosio);
    } else {
      xlcof_ = -0.25 * C::j3oj2 * sinio * (3.0 + 5.0 * cosio) / TEMP4;
    }
    aycof_ = -0.5 * C::j3oj2 * sinio;
    // delmo_ and sinmao_ hold the epoch values, so the delm and cc5 terms in propagate are zero at
    // t = 0.
    const double delmotemp = 1.0 + eta_ * std::cos(mo_);
    delmo_ = delmotemp * delmotemp * delmotemp;
    sinmao_ = std::sin(mo_);
    x7thm1_ = 7.0 * cosio2 - 1.0;

    // 2π / no_ is the period in minutes, since no_ is in radians per minute; 225 or more selects
    // the deep-space branch, which sets isimp_ to 1 and so skips the block below. Example: no_ =
    // 0.0175 gives about 359 minutes.
    if (2.0 * C::pi / no_ >= 225.0) initialiseDeepSpace(eccsq, xpidot);

    if (isimp_ != 1) {
      const double cc1sq = cc1_ * cc1_;
      d2_ = 4.0 * ao * tsi * cc1sq;
      const double temp = d2_ * tsi * cc1_ / 3.0;
      // These add t² to t⁵ drag terms to the semi-major-axis and mean-longitude factors in
      // propagate.
      d3_ = (17.0 * ao + sfour) * temp;
      d4_ = 0.5 * temp * ao * tsi * (221.0 * ao + 31.0 * sfour) * cc1_;
      t3cof_ = d2_ + 2.0 * cc1sq;
      t4cof_ = 0.25 * (3.0 * d3_ + cc1_ * (12.0 * d2_ + 10.0 * cc1sq));
      t5cof_ = 0.2 * (3.0 * d4_ + 12.0 * cc1_ * d3_ + 6.0 * d2_ * d2_ + 15.0 * cc1sq * (2.0 * d2_ + cc1sq));
    }
  }

  // Settles the propagation state at epoch; the answer itself is not needed.
  (void)propagate(0.0);
}

// Fills the lunar-solar periodic coefficients and the secular rates they cause; for resonant
// orbits it also sets the resonance coefficients and the integrator's start state.
void Sgp4Satellite::initialiseDeepSpace(double eccsq, double xpidot) {
  // Resonance-term constants of the published model.
  constexpr double q22 = 1.7891679e-6;
  constexpr double q31 = 2.1460748e-6;
  constexpr double q33 = 2.2123015e-7;
  constexpr double root22 = 1.7891679e-6;
  constexpr double root44 = 7.3636953e-9;
  constexpr double root54 = 2.1765803e-9;
  constexpr double root32 = 3.7393792e-7;
  constexpr double root52 = 1.1428639e-7;

  method_ = 'd';
  isimp_ = 1;
  const double tc = 0.0;
  const double inclm = inclo_;
  // The epoch is passed as days since JD_1950; tc is zero, so every term is taken at epoch.
  const Dscom d = dscom(jdsatepoch_ - JD_1950, ecco_, argpo_, tc, inclo_, nodeo_, no_);
  solar_ = periodicTerms(d.sun, d.emsq, ZES);
  lunar_ = periodicTerms(d.moon, d.emsq, ZEL);
  zmol_ = d.zmol;
  zmos_ = d.zmos;
  // No periodics are applied at epoch.

  const double em = ecco_;
  const double emsq = d.emsq;
  const double nm = no_;
  const double cosim = d.cosim;
  const double sinim = d.sinim;

  irez_ = 0;
  // irez_ 1 marks a mean motion (rad/min) in the synchronous band; irez_ 2 marks one in the
  // half-day band with eccentricity of at least 0.5. Otherwise no resonance integration runs.
  if (nm < 0.0052359877 && nm > 0.0034906585) irez_ = 1;
  if (nm >= 8.26e-3 && nm <= 9.24e-3 && em >= 0.5) irez_ = 2;

  const SecularRates sun = secularRates(d.sun, emsq, ZNS);
  const SecularRates moon = secularRates(d.moon, emsq, ZNL);
  // Within NEAR_EQUATORIAL of 0 or π, both bodies' node rates are dropped rather than divided by a
  // near-zero sinim.
  const bool nearEquatorial = inclm < NEAR_EQUATORIAL || inclm > C::pi - NEAR_EQUATORIAL;
  double shs = nearEquatorial ? 0.0 : sun.h;
  if (sinim != 0.0) shs = shs / sinim;
  // The Sun's perigee rate loses cos i times its node rate, and the Moon's does the same below,
  // turning longitude-of-perigee rates into argument-of-perigee rates.
  const double sgs = sun.gh - cosim * shs;
  dedt_ = sun.e + moon.e;
  didt_ = sun.i + moon.i;
  dmdt_ = sun.m + moon.m;
  const double shll = nearEquatorial ? 0.0 : moon.h;
  domdt_ = sgs + moon.gh;
  dnodt_ = shs;
  if (sinim != 0.0) {
    domdt_ = domdt_ - cosim / sinim * shll;
    dnodt_ = dnodt_ + shll / sinim;
  }

  // Resonance set-up (at epoch, so the secular updates of the published dsinit add nothing).
  const double theta = std::fmod(gsto_ + tc * RPTIM, C::twopi);
  if (irez_ == 0) return;
  // aonv is the inverse semi-major axis, (n / xke)^(2/3); each further power of it scales a
  // higher-degree resonance term.
  const double aonv = std::pow(nm / C::xke, C::x2o3);

  if (irez_ == 2) {
    // Half-day (12-hour) resonance, evaluated with the element set's eccentricity.
    const double cosisq = cosim * cosim;
    const double emsq2 = eccsq;
    const double eoc = em * emsq2;
    const double g201 = -0.306 - (em - 0.64) * 0.440;
    const Quadruple g = halfDayCoefficients(em, emsq2, eoc);
    double g533, g521, g532;
    // g533, g521 and g532 switch coefficient sets at e = 0.7, while the others switch at 0.65 and
    // 0.715.
    if (em < 0.7) {
      g533 = -919.22770 + 4988.6100 * em - 9064.7700 * emsq2 + 5542.21 * eoc;
      g521 = -822.71072 + 4568.6173 * em - 8491.4146 * emsq2 + 5337.524 * eoc;
      g532 = -853.66600 + 4690.2500 * em - 8624.7700 * emsq2 + 5341.4 * eoc;
    } else {
      g533 = -37995.780 + 161616.52 * em - 229838.20 * emsq2 + 109377.94 * eoc;
      g521 = -51752.104 + 218913.95 * em - 309468.16 * emsq2 + 146349.42 * eoc;
      g532 = -40023.880 + 170470.89 * em - 242699.48 * emsq2 + 115605.82 * eoc;
    }
    const double sini2 = sinim * sinim;
    const double f220 = 0.75 * (1.0 + 2.0 * cosim + cosisq);
    const double f221 = 1.5 * sini2;
    const double f321 = 1.875 * sinim * (1.0 - 2.0 * cosim - 3.0 * cosisq);
    const double f322 = -1.875 * sinim * (1.0 + 2.0 * cosim - 3.0 * cosisq);
    const double f441 = 35.0 * sini2 * f220;
    const double f442 = 39.3750 * sini2 * sini2;
    const double f522 = 9.84375 * sinim *
                        (sini2 * (1.0 - 2.0 * cosim - 5.0 * cosisq) + 0.33333333 * (-2.0 + 4.0 * cosim + 6.0 * cosisq));
    const double f523 = sinim * (4.92187512 * sini2 * (-2.0 - 4.0 * cosim + 10.0 * cosisq) +
                                 6.56250012 * (1.0 + 2.0 * cosim - 3.0 * cosisq));
    const double f542 = 29.53125 * sinim * (2.0 - 8.0 * cosim + cosisq * (-12.0 + 8.0 * cosim + 10.0 * cosisq));
    const double f543 = 29.53125 * sinim * (-2.0 - 8.0 * cosim + cosisq * (12.0 + 8.0 * cosim - 10.0 * cosisq));
    const double xno2 = nm * nm;
    const double ainv2 = aonv * aonv;
    double temp1 = 3.0 * xno2 * ainv2;
    double temp = temp1 * root22;
    d2201_ = temp * f220 * g201;
    d2211_ = temp * f221 * g.g211;
    temp1 = temp1 * aonv;
    temp = temp1 * root32;
    d3210_ = temp * f321 * g.g310;
    d3222_ = temp * f322 * g.g322;
    temp1 = temp1 * aonv;
    temp = 2.0 * temp1 * root44;
    d4410_ = temp * f441 * g.g410;
    d4422_ = temp * f442 * g.g422;
    temp1 = temp1 * aonv;
    temp = temp1 * root52;
    d5220_ = temp * f522 * g.g520;
    d5232_ = temp * f523 * g532;
    temp = 2.0 * temp1 * root54;
    d5421_ = temp * f542 * g521;
    d5433_ = temp * f543 * g533;
    // The half-day resonant longitude is mean anomaly plus twice the node minus twice the sidereal
    // angle. xfact_ is its rate apart from the integrated mean motion xni_.
    xlamo_ = std::fmod(mo_ + nodeo_ + nodeo_ - theta - theta, C::twopi);
    xfact_ = mdot_ + dmdt_ + 2.0 * (nodedot_ + dnodt_ - RPTIM) - no_;
  }

  if (irez_ == 1) {
    // Synchronous (one-day) resonance.
    const double g200 = 1.0 + emsq * (-2.5 + 0.8125 * emsq);
    const double g310 = 1.0 + 2.0 * emsq;
    const double g300 = 1.0 + emsq * (-6.0 + 6.60937 * emsq);
    const double f220 = 0.75 * (1.0 + cosim) * (1.0 + cosim);
    const double f311 = 0.9375 * sinim * sinim * (1.0 + 3.0 * cosim) - 0.75 * (1.0 + cosim);
    double f330 = 1.0 + cosim;
    f330 = 1.875 * f330 * f330 * f330;
    // del1_ first holds the shared factor 3 n² / a², which del2_ and del3_ use; only then is it
    // overwritten with its own term, so these lines must keep their order.
    del1_ = 3.0 * nm * nm * aonv * aonv;
    del2_ = 2.0 * del1_ * f220 * g200 * q22;
    del3_ = 3.0 * del1_ * f330 * g300 * q33 * aonv;
    del1_ = del1_ * f311 * g310 * q31 * aonv;
    // The synchronous resonant longitude is mean anomaly plus node plus perigee minus the sidereal
    // angle.
    xlamo_ = std::fmod(mo_ + nodeo_ + argpo_ - theta, C::twopi);
    xfact_ = mdot_ + xpidot - RPTIM + dmdt_ + domdt_ + dnodt_ - no_;
  }

  // The integrator cache starts at epoch, with longitude xlamo_, mean motion no_ and time 0.
  xli_ = xlamo_;
  xni_ = no_;
  atime_ = 0.0;
}

bool Sgp4Satellite::deepSpaceSecular(double t, double& em, double& argpm, double& inclm, double& mm, double& nodem,
                                     double& nm) {
  // Resonance phase constants and the integrator's step (minutes) and half step squared.
  constexpr double fasx2 = 0.13130908;
  constexpr double fasx4 = 2.8843198;
  constexpr double fasx6 = 0.37448087;
  constexpr double g22 = 5.7686396;
  constexpr double g32 = 0.95240898;
  constexpr double g44 = 1.8014998;
  constexpr double g52 = 1.0508330;
  constexpr double g54 = 4.4108898;
  constexpr double stepp = 720.0;
  constexpr double stepn = -720.0;
  constexpr double step2 = 259200.0;

  // The sidereal angle at t is needed to turn the integrated resonant longitude back into a mean
  // anomaly.
  const double theta = std::fmod(gsto_ + t * RPTIM, C::twopi);
  // The lunar-solar secular drift is linear in t and applies to every deep-space orbit, resonant
  // or not.
  em = em + dedt_ * t;
  inclm = inclm + didt_ * t;
  argpm = argpm + domdt_ * t;
  nodem = nodem + dnodt_ * t;
  mm = mm + dmdt_ * t;

  // Without resonance, the linear drift is the whole answer. The span test below returns false,
  // which makes propagate answer absent.
  if (irez_ == 0) return true;
  // Beyond this span the stepping would run for ages; nobody propagates one element set so far.
  if (std::fabs(t) > MAX_RESONANT_SPAN_MINUTES) return false;
  // The integrator always steps from epoch; a cached state is reused only when it lies
  // between epoch and t, so the answer never depends on earlier calls.
  if (atime_ == 0.0 || t * atime_ <= 0.0 || std::fabs(t) < std::fabs(atime_)) {
    // The cache is reset when it is empty, when t is at or on the other side of epoch, or when t
    // is nearer epoch than the cache. Example: t = 5000 leaves atime_ = 4320 and ft = 680; a later
    // call at 6000 resumes there, steps to 5040 and 5760, and ends with ft = 240.
    atime_ = 0.0;
    xni_ = no_;
    xli_ = xlamo_;
  }
  // Steps are 720 minutes towards t; step2 = 720² / 2 = 259200 is the second-order Taylor factor.
  const double delt = t > 0.0 ? stepp : stepn;

  double xndt = 0, xldot = 0, xnddt = 0, ft = 0;
  while (true) {
    // Each branch computes the mean-motion rate xndt, the longitude rate xldot and its derivative
    // xnddt at the cached point; only the half-day case depends on the perigee, advanced linearly
    // to atime_.
    if (irez_ != 2) {
      xndt = del1_ * std::sin(xli_ - fasx2) + del2_ * std::sin(2.0 * (xli_ - fasx4)) +
             del3_ * std::sin(3.0 * (xli_ - fasx6));
      xldot = xni_ + xfact_;
      xnddt = del1_ * std::cos(xli_ - fasx2) + 2.0 * del2_ * std::cos(2.0 * (xli_ - fasx4)) +
              3.0 * del3_ * std::cos(3.0 * (xli_ - fasx6));
      xnddt = xnddt * xldot;
    } else {
      const double xomi = argpo_ + argpdot_ * atime_;
      const double x2omi = xomi + xomi;
      const double x2li = xli_ + xli_;
      xndt = d2201_ * std::sin(x2omi + xli_ - g22) + d2211_ * std::sin(xli_ - g22) +
             d3210_ * std::sin(xomi + xli_ - g32) + d3222_ * std::sin(-xomi + xli_ - g32) +
             d4410_ * std::sin(x2omi + x2li - g44) + d4422_ * std::sin(x2li - g44) +
             d5220_ * std::sin(xomi + xli_ - g52) + d5232_ * std::sin(-xomi + xli_ - g52) +
             d5421_ * std::sin(xomi + x2li - g54) + d5433_ * std::sin(-xomi + x2li - g54);
      xldot = xni_ + xfact_;
      xnddt = d2201_ * std::cos(x2omi + xli_ - g22) + d2211_ * std::cos(xli_ - g22) +
              d3210_ * std::cos(xomi + xli_ - g32) + d3222_ * std::cos(-xomi + xli_ - g32) +
              d5220_ * std::cos(xomi + xli_ - g52) + d5232_ * std::cos(-xomi + xli_ - g52) +
              2.0 * (d4410_ * std::cos(x2omi + x2li - g44) + d4422_ * std::cos(x2li - g44) +
                     d5421_ * std::cos(xomi + x2li - g54) + d5433_ * std::cos(-xomi + x2li - g54));
      xnddt = xnddt * xldot;
    }
    // The loop stops once t is within one step; ft is the remainder, covered by the Taylor terms
    // below instead of a full step.
    if (std::fabs(t - atime_) < stepp) {
      ft = t - atime_;
      break;
    }
    xli_ = xli_ + xldot * delt + xndt * step2;
    xni_ = xni_ + xndt * delt + xnddt * step2;
    atime_ = atime_ + delt;
  }

  // A second-order Taylor expansion carries mean motion and longitude from the last integrated
  // point to t.
  nm = xni_ + xndt * ft + xnddt * ft * ft * 0.5;
  const double xl = xli_ + xldot * ft + xndt * ft * ft * 0.5;
  // The mean anomaly is recovered by undoing the node, perigee and sidereal terms that define each
  // case's resonant longitude.
  if (irez_ != 1) {
    mm = xl - 2.0 * nodem + 2.0 * theta;
  } else {
    mm = xl - nodem - argpm + theta;
  }
  const double dndt = nm - no_;
  nm = no_ + dndt;
  return true;
}

void Sgp4Satellite::applyPeriodics(double t, double& ep, double& inclp, double& nodep, double& argpp,
                                   double& mp) const {
  // Both bodies' changes are evaluated at t and summed; inclination and eccentricity take them
  // directly, and node, perigee and mean anomaly take them through the branch below.
  const PeriodicDelta sun = periodicDelta(solar_, zmos_, ZNS, ZES, t);
  const PeriodicDelta moon = periodicDelta(lunar_, zmol_, ZNL, ZEL, t);
  const double pe = sun.e + moon.e;
  const double pinc = sun.i + moon.i;
  const double pl = sun.l + moon.l;
  double pgh = sun.gh + moon.gh;
  double ph = sun.h + moon.h;

  inclp = inclp + pinc;
  ep = ep + pe;
  const double sinip = std::sin(inclp);
  const double cosip = std::cos(inclp);

  // From 0.2 rad up, the node change is divided by sin i and the perigee change is corrected by
  // cos i times it; below that, the Lyddane form avoids the division.
  if (inclp >= 0.2) {
    ph = ph / sinip;
    pgh = pgh - cosip * ph;
    argpp = argpp + pgh;
    nodep = nodep + ph;
    mp = mp + pl;
  } else {
    // Lyddane's form for low inclinations.
    const double sinop = std::sin(nodep);
    const double cosop = std::cos(nodep);
    double alfdp = sinip * sinop;
    double betdp = sinip * cosop;
    const double dalf = ph * cosop + pinc * cosip * sinop;
    const double dbet = -ph * sinop + pinc * cosip * cosop;
    alfdp = alfdp + dalf;
    betdp = betdp + dbet;
    nodep = std::fmod(nodep, C::twopi);
    double xls = mp + argpp + cosip * nodep;
    const double dls = pl + pgh - pinc * nodep * sinip;
    xls = xls + dls;
    const double xnoh = nodep;
    nodep = std::atan2(alfdp, betdp);
    if (nodep < 0.0) nodep += C::twopi;
    // After the fix-up above, atan2 lies in [0, 2π]; shifting by 2π keeps the new node within π of
    // the old one, so it does not jump a whole turn.
    if (std::fabs(xnoh - nodep) > C::pi) {
      if (nodep < xnoh) {
        nodep = nodep + C::twopi;
      } else {
        nodep = nodep - C::twopi;
      }
    }
    mp = mp + pl;
    // The perigee is taken from the perturbed longitude minus mean anomaly and node, so the three
    // angles still add up to xls.
    argpp = xls - mp - cosip * nodep;
  }
}

std::optional<EciState> Sgp4Satellite::propagate(double tsince) {
  // A non-finite time answers absent before any member is touched.
  if (!std::isfinite(tsince)) return std::nullopt;
  t_ = tsince;
  const double t = tsince;

  // Secular gravity and atmospheric drag.
  const double xmdf = mo_ + mdot_ * t;
  const double argpdf = argpo_ + argpdot_ * t;
  const double nodedf = nodeo_ + nodedot_ * t;
  double argpm = argpdf;
  double mm = xmdf;
  const double t2 = t * t;
  double nodem = nodedf + nodecf_ * t2;
  double tempa = 1.0 - cc1_ * t;
  double tempe = bstar_ * cc4_ * t;
  double templ = t2cof_ * t2;

  // In the full drag model, perigee and mean anomaly trade the delomg and delm change, and higher
  // powers of t join the drag factors; all these terms are zero at t = 0.
  if (isimp_ != 1) {
    const double delomg = omgcof_ * t;
    const double delmtemp = 1.0 + eta_ * std::cos(xmdf);
    const double delm = xmcof_ * (delmtemp * delmtemp * delmtemp - delmo_);
    const double temp = delomg + delm;
    mm = xmdf + temp;
    argpm = argpdf - temp;
    const double t3 = t2 * t;
    const double t4 = t3 * t;
    tempa = tempa - d2_ * t2 - d3_ * t3 - d4_ * t4;
    tempe = tempe + bstar_ * cc5_ * (std::sin(mm) - sinmao_);
    templ = templ + t3cof_ * t3 + t4 * (t4cof_ + t * t5cof_);
  }

  double nm = no_;
  double em = ecco_;
  double inclm = inclo_;
  // The deep-space secular and resonance terms overwrite em, inclination, perigee, node, mean
  // anomaly and mean motion; a false return answers absent.
  if (method_ == 'd' && !deepSpaceSecular(t, em, argpm, inclm, mm, nodem, nm)) return std::nullopt;

  // A non-positive mean motion answers absent before it is raised to a fractional power.
  if (nm <= 0.0) return std::nullopt;
  // Drag shrinks the semi-major axis by tempa², and the mean motion is recomputed from it by
  // Kepler's third law, n = xke / a^1.5.
  const double am = std::pow(C::xke / nm, C::x2o3) * tempa * tempa;
  nm = C::xke / std::pow(am, 1.5);
  em = em - tempe;
  // Eccentricity at 1 or above, or below -0.001, answers absent; values from -0.001 up to 1e-6 are
  // lifted to 1e-6.
  if (em >= 1.0 || em < -0.001) return std::nullopt;
  if (em < 1.0e-6) em = 1.0e-6;
  mm = mm + no_ * templ;
  // Angles are reduced through the mean longitude xlm, so mm keeps its sum with perigee and node;
  // fmod can still leave them negative.
  double xlm = mm + argpm + nodem;
  nodem = std::fmod(nodem, C::twopi);
  argpm = std::fmod(argpm, C::twopi);
  xlm = std::fmod(xlm, C::twopi);
  mm = std::fmod(xlm - argpm - nodem, C::twopi);
  // phaseRad is this mean anomaly mapped into [0, 2π).
  double phase = mm < 0.0 ? mm + C::twopi : mm;
  if (phase >= C::twopi) phase = 0.0;  // a tiny negative remainder rounds up to 2π

  const double sinim = std::sin(inclm);
  const double cosim = std::cos(inclm);

  // Lunar-solar periodics.
  double ep = em;
  double xincp = inclm;
  double argpp = argpm;
  double nodep = nodem;
  double mp = mm;
  double sinip = sinim;
  double cosip = cosim;
  // Deep-space orbits get the lunar-solar periodics. A negative perturbed inclination is flipped,
  // with node and perigee turned by π so it describes the same orbit, and an eccentricity outside
  // [0, 1] answers absent.
  if (method_ == 'd') {
    applyPeriodics(t, ep, xincp, nodep, argpp, mp);
    if (xincp < 0.0) {
      xincp = -xincp;
      nodep = nodep + C::pi;
      argpp = argpp - C::pi;
    }
    if (ep < 0.0 || ep > 1.0) return std::nullopt;
  }

  // Long-period periodics.
  if (method_ == 'd') {
    // The J3 long-period coefficients depend on inclination, so deep-space orbits recompute them
    // from the perturbed value; as members, they keep this call's values afterwards.
    sinip = std::sin(xincp);
    cosip = std::cos(xincp);
    aycof_ = -0.5 * C::j3oj2 * sinip;
    if (std::fabs(cosip + 1.0) > 1.5e-12) {
      xlcof_ = -0.25 * C::j3oj2 * sinip * (3.0 + 5.0 * cosip) / (1.0 + cosip);
    } else {
      xlcof_ = -0.25 * C::j3oj2 * sinip * (3.0 + 5.0 * cosip) / TEMP4;
    }
  }
  // axnl and aynl are the components of the eccentricity vector, aynl with the J3 long-period term
  // added; xl is the mean longitude with its long-period correction.
  const double axnl = ep * std::cos(argpp);
  double temp = 1.0 / (am * (1.0 - ep * ep));
  const double aynl = ep * std::sin(argpp) + temp * aycof_;
  const double xl = mp + argpp + nodep + temp * xlcof_ * axnl;

  // Kepler's equation.
  const double u = std::fmod(xl - nodep, C::twopi);
  // Newton's method solves Kepler's equation in eccentricity-vector form from u, taking at most
  // ten steps, each clamped to ±0.95 rad, and stopping once a step falls below 1e-12.
  double eo1 = u;
  double tem5 = 9999.9;
  double sineo1 = 0, coseo1 = 0;
  for (int ktr = 1; std::fabs(tem5) >= 1.0e-12 && ktr <= 10; ++ktr) {
    sineo1 = std::sin(eo1);
    coseo1 = std::cos(eo1);
    tem5 = 1.0 - coseo1 * axnl - sineo1 * aynl;
    tem5 = (u - aynl * coseo1 + axnl * sineo1 - eo1) / tem5;
    if (std::fabs(tem5) >= 0.95) tem5 = tem5 > 0.0 ? 0.95 : -0.95;
    eo1 = eo1 + tem5;
  }

  // Short-period periodics.
  const double ecose = axnl * coseo1 + aynl * sineo1;
  // ecose and esine are e cos E and e sin E, and el2 is e²; pl is the semi-latus rectum, which is
  // negative only for el2 above 1 and then answers absent.
  const double esine = axnl * sineo1 - aynl * coseo1;
  const double el2 = axnl * axnl + aynl * aynl;
  const double pl = am * (1.0 - el2);
  if (pl < 0.0) return std::nullopt;
  const double rl = am * (1.0 - ecose);
  const double rdotl = std::sqrt(am) * esine / rl;
  const double rvdotl = std::sqrt(pl) / rl;
  const double betal = std::sqrt(1.0 - el2);
  temp = esine / (1.0 + betal);
  const double sinu = am / rl * (sineo1 - aynl - axnl * temp);
  const double cosu = am / rl * (coseo1 - axnl + aynl * temp);
  // su is the argument of latitude before the short-period correction; sin2u and cos2u come from
  // the double-angle formulas without further trigonometric calls.
  double su = std::atan2(sinu, cosu);
  const double sin2u = (cosu + cosu) * sinu;
  const double cos2u = 1.0 - 2.0 * sinu * sinu;
  temp = 1.0 / pl;
  const double temp1 = 0.5 * C::j2 * temp;
  const double temp2 = temp1 * temp;

  if (method_ == 'd') {
    // For deep space, these inclination functions are recomputed from the perturbed inclination
    // and stored in the members, replacing the epoch values from initialise.
    const double cosisq = cosip * cosip;
    con41_ = 3.0 * cosisq - 1.0;
    x1mth2_ = 1.0 - cosisq;
    x7thm1_ = 7.0 * cosisq - 1.0;
  }
  // mrt is the corrected radius in Earth radii, so a value below 1 puts the satellite inside the
  // Earth.
  const double mrt = rl * (1.0 - 1.5 * temp2 * betal * con41_) + 0.5 * temp1 * x1mth2_ * cos2u;
  if (mrt < 1.0) return std::nullopt;  // decayed
  su = su - 0.25 * temp2 * x7thm1_ * sin2u;
  const double xnode = nodep + 1.5 * temp2 * cosip * sin2u;
  const double xinc = xincp + 1.5 * temp2 * cosip * sinip * cos2u;
  const double mvt = rdotl - nm * temp1 * x1mth2_ * sin2u / C::xke;
  const double rvdot = rvdotl + nm * temp1 * (x1mth2_ * cos2u + 1.5 * con41_) / C::xke;

  // Orientation vectors.
  const double sinsu = std::sin(su);
  const double cossu = std::cos(su);
  const double snod = std::sin(xnode);
  const double cnod = std::cos(xnode);
  const double sini = std::sin(xinc);
  const double cosi = std::cos(xinc);
  // u is the unit vector towards the satellite and v the unit vector along increasing argument of
  // latitude; the velocity combines the radial rate along u with the transverse rate along v.
  const double xmx = -snod * cosi;
  const double xmy = cnod * cosi;
  const double ux = xmx * sinsu + cnod * cossu;
  const double uy = xmy * sinsu + snod * cossu;
  const double uz = sini * sinsu;
  const double vx = xmx * cossu - cnod * sinsu;
  const double vy = xmy * cossu - snod * sinsu;
  const double vz = sini * cossu;

  EciState s;
  // Model units are Earth radii and Earth radii per model time unit, so positions scale by
  // radiusearthkm and velocities by vkmpersec.
  s.position = {(mrt * ux) * C::radiusearthkm, (mrt * uy) * C::radiusearthkm, (mrt * uz) * C::radiusearthkm};
  s.velocity = {(mvt * ux + rvdot * vx) * C::vkmpersec, (mvt * uy + rvdot * vy) * C::vkmpersec,
                (mvt * uz + rvdot * vz) * C::vkmpersec};
  s.phaseRad = phase;
  return s;
}

}  // namespace velkor::data::satellite::predict
