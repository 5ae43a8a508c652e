'use strict';
// The astronomy the almanac needs, on top of astronomy-engine: the Sun's
// and Moon's apparent longitudes, the Lahiri ayanamsa, tithi and nakshatra
// moments, sidereal ingresses and sunrise and sunset at the reference place.
// Times are astronomy-engine `ut` values: days from 2000-01-01 12:00 UT.
const Astronomy = require('astronomy-engine');

// New Delhi: the place the national almanac and the central government's
// holiday list decide for, and the meridian of Indian Standard Time is close
// by. Festival days are civil days in IST (UTC+5:30).
const PLACE = { name: 'New Delhi', latitude: 28.6139, longitude: 77.209, height: 216 };
const OBSERVER = new Astronomy.Observer(PLACE.latitude, PLACE.longitude, PLACE.height);
const IST = 5.5 / 24;
const J2000 = 2451545.0;

// Lahiri: 23°15'00.658" at JD 2435553.5 (1956-09-22), carried along by the
// general precession in longitude (IAU 2006), measured from the mean equinox.
const LAHIRI_T0 = 2435553.5;
const LAHIRI_AT_T0 = 23.250182778 - 0.004660222;

function precessionArcsec(T) {
  return 5028.796195 * T + 1.1054348 * T * T + 0.00007964 * T * T * T;
}

function ayanamsa(time) {
  const T = time.tt / 36525;
  const T0 = (LAHIRI_T0 - J2000) / 36525;
  return LAHIRI_AT_T0 + (precessionArcsec(T) - precessionArcsec(T0)) / 3600;
}

function norm(deg) {
  const x = deg % 360;
  return x < 0 ? x + 360 : x;
}

function sunTropical(time) {
  return Astronomy.SunPosition(time).elon;
}

function moonTropical(time) {
  return Astronomy.EclipticGeoMoon(time).lon;
}

// Sidereal longitude: the true longitude less nutation (so from the mean
// equinox) less the mean ayanamsa.
function sidereal(trueLon, time) {
  return norm(trueLon - Astronomy.e_tilt(time).dpsi / 3600 - ayanamsa(time));
}

function sunSidereal(ut) {
  const time = Astronomy.MakeTime(ut);
  return sidereal(sunTropical(time), time);
}

function moonSidereal(ut) {
  const time = Astronomy.MakeTime(ut);
  return sidereal(moonTropical(time), time);
}

// Moon minus Sun, 0..360: tithi k (1..30) runs from 12(k-1) to 12k.
function elongation(ut) {
  const time = Astronomy.MakeTime(ut);
  return norm(moonTropical(time) - sunTropical(time));
}

// The first time from `ut` on when f(t), a longitude growing at about
// `rate` degrees a day, reaches `target`; secant steps on the wrapped
// difference, to well under a second.
function reach(f, target, ut, rate) {
  const diff = (t) => {
    let d = norm(f(t) - target);
    if (d > 180) d -= 360;
    return d;
  };
  let t = ut + norm(target - f(ut)) / rate;
  for (let i = 0; i < 60; i++) {
    const d = diff(t);
    if (Math.abs(d) < 1e-7) return t;
    const h = 1e-3;
    const slope = (diff(t + h) - d) / h;
    t -= d / slope;
  }
  throw new Error(`no convergence towards ${target} from ${ut}`);
}

// End of the tithi in force at `ut` (elongation reaching the next multiple
// of 12 degrees).
function elongationTime(target, ut) {
  return reach(elongation, norm(target), ut, 12.19);
}

function newMoonAfter(ut) {
  return elongationTime(0, ut);
}

// The moment the sidereal Sun enters the sign starting at `lon`, searched
// from `ut` on (the Sun moves about 0.95 to 1.02 degrees a day).
function ingress(lon, ut) {
  return reach(sunSidereal, lon, ut, 0.9856);
}

function moonSiderealTime(lon, ut) {
  return reach(moonSidereal, lon, ut, 13.18);
}

function utOfJd(jd) {
  return jd - J2000;
}

// The civil day number (IST) of a moment.
function civilDay(ut) {
  return Math.floor(ut + J2000 + 0.5 + IST);
}

function localMidnight(day) {
  return day - J2000 - 0.5 - IST;
}

const riseCache = new Map();
const setCache = new Map();

function sunrise(day) {
  let v = riseCache.get(day);
  if (v === undefined) {
    v = Astronomy.SearchRiseSet(Astronomy.Body.Sun, OBSERVER, +1, localMidnight(day), 1).ut;
    riseCache.set(day, v);
  }
  return v;
}

function sunset(day) {
  let v = setCache.get(day);
  if (v === undefined) {
    v = Astronomy.SearchRiseSet(Astronomy.Body.Sun, OBSERVER, -1, localMidnight(day), 1).ut;
    setCache.set(day, v);
  }
  return v;
}

const moonCache = new Map();

// The first moonrise after noon of the day, or null when the Moon does not
// rise before the next noon.
function moonrise(day) {
  let v = moonCache.get(day);
  if (v === undefined) {
    const found = Astronomy.SearchRiseSet(Astronomy.Body.Moon, OBSERVER, +1, localMidnight(day) + 0.5, 1);
    v = found ? found.ut : null;
    moonCache.set(day, v);
  }
  return v;
}

// "HH:MM" in IST of a moment.
function clock(ut) {
  const minutes = Math.round((ut + J2000 + 0.5 + IST - civilDay(ut)) * 1440);
  const h = Math.floor(minutes / 60);
  const m = minutes % 60;
  return `${String(h).padStart(2, '0')}:${String(m).padStart(2, '0')}`;
}

module.exports = {
  PLACE,
  ayanamsa,
  civilDay,
  clock,
  elongation,
  elongationTime,
  ingress,
  localMidnight,
  moonSidereal,
  moonrise,
  moonSiderealTime,
  newMoonAfter,
  norm,
  sunSidereal,
  sunrise,
  sunset,
  utOfJd,
};
