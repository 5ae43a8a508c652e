'use strict';
// Every festival's days from 1999 to 2322: for each festival a list of
// { day, margin } in date order, `margin` being how many minutes the
// decision had to spare.
const astro = require('./astro');
const { buildMonths } = require('./lunar');
const F = require('./festivals');
const { MOMENTS } = require('./days');
const { gregorianToJdn } = require('../shared/day_numbers');

const FROM = astro.utOfJd(gregorianToJdn(1999, 1, 1));
const TO = astro.utOfJd(gregorianToJdn(2322, 6, 1));

function weekday(day) {
  return (day + 1) % 7; // 0 = Sunday
}

// Sidereal ingresses, in order: { sign, ut }.
function buildIngresses() {
  const list = [];
  let sign = Math.floor(astro.sunSidereal(FROM - 40) / 30);
  let t = FROM - 40;
  while (t < TO + 40) {
    sign = (sign + 1) % 12;
    t = astro.ingress(sign * 30, t + 1);
    list.push({ sign, ut: t });
  }
  return list;
}

// Solar months by regional rule: { sign, first, last } (civil days).
function solarMonths(ingresses, by) {
  const firsts = ingresses.map((i) => ({ sign: i.sign, first: F.solarDay(i.ut, by).day }));
  const out = [];
  for (let i = 0; i + 1 < firsts.length; i++) out.push({ ...firsts[i], last: firsts[i + 1].first - 1 });
  return out;
}

// Spans of nakshatra k (1..27) between two moments.
function nakshatraSpans(k, from, to) {
  const width = 360 / 27;
  const spans = [];
  let t = from - 2;
  for (;;) {
    const begin = astro.moonSiderealTime((k - 1) * width, t);
    if (begin > to) break;
    const end = astro.moonSiderealTime(k * width, begin + 0.2);
    spans.push({ begin, end });
    t = begin + 20;
  }
  return spans;
}

// A star or tithi decided at `by`; when no day's moment falls inside it,
// the day at whose sunrise it stands.
function keepOrSunrise(begin, end, by) {
  const kept = F.keepDay(begin, end, by);
  return kept.skipped ? F.keepDay(begin, end, 'sunrise') : kept;
}

function nakshatraAt(ut) {
  return Math.floor(astro.moonSidereal(ut) / (360 / 27)) + 1;
}

function lunarDays(months, rule) {
  return F.monthsNamed(months, rule.month).map((month) => {
    const span = F.tithiSpan(month, rule.tithi);
    const kept = F.keepDay(span.begin, span.end, rule.by);
    return { day: kept.day, margin: kept.margin, month, span };
  });
}

// Ekadashi fast: the day with ekadashi at sunrise, the second when it is at
// two sunrises; moved a day earlier when the dwadashi after it touches no
// sunrise and would end before the morning after the fast (the fast must
// be broken in dwadashi).
function ekadashiDay(month) {
  const eka = F.tithiSpan(month, 11);
  const dwa = F.tithiSpan(month, 12);
  const kept = F.keepDay(eka.begin, eka.end, 'sunrise', true);
  let day = kept.day;
  let margin = kept.margin;
  const rise = astro.sunrise(day);
  const next = astro.sunrise(day + 1);
  if (dwa.begin > rise && dwa.end < next) day -= 1;
  margin = Math.min(margin, Math.abs(dwa.end - next) * 1440);
  return { day, margin, month };
}

function tithiAt(ut) {
  return Math.floor(astro.elongation(ut) / 12) + 1;
}

// Thaipusam in a month of Thai: for each Pushya nakshatra of the month, the
// day on which it meets purnima at sunrise, else the day it lights longest;
// of two such days, the one in the bright half, nearest the full moon.
function thaipusamDay(month) {
  const picks = [];
  for (const span of nakshatraSpans(F.NAKSHATRAS.Pushya, astro.utOfJd(month.first) - 1, astro.utOfJd(month.last) + 1)) {
    const days = [];
    for (let day = astro.civilDay(span.begin); day <= astro.civilDay(span.end); day++) {
      const lit = Math.min(span.end, astro.sunset(day)) - Math.max(span.begin, astro.sunrise(day));
      if (lit > 0 && day >= month.first && day <= month.last) days.push({ day, lit, tithi: tithiAt(astro.sunrise(day)) });
    }
    if (!days.length) continue;
    const full = days.find((d) => d.tithi === 15);
    const pick = full || days.reduce((a, b) => (b.lit > a.lit ? b : a));
    const other = days.filter((d) => d !== pick).map((d) => Math.abs(d.lit - pick.lit));
    picks.push({ ...pick, margin: full ? Infinity : Math.min(Infinity, ...other) * 1440 });
  }
  const bright = picks.filter((p) => p.tithi <= 15);
  const pool = bright.length ? bright : picks;
  if (!pool.length) return null;
  const best = pool.reduce((a, b) => (Math.abs(b.tithi - 15) < Math.abs(a.tithi - 15) ? b : a));
  return { day: best.day, margin: Math.min(best.margin, 9999) };
}

function computeAll(log = () => {}) {
  const months = buildMonths(FROM, TO);
  log(`${months.length} lunar months`);
  const ingresses = buildIngresses();
  log(`${ingresses.length} ingresses`);
  const tamil = solarMonths(ingresses, 'dawn');
  const kerala = solarMonths(ingresses, 'kerala');
  const byKey = new Map();

  // Days of a nakshatra inside each solar month of a sign.
  const starDays = (monthsOf, sign, star, by, pick) =>
    monthsOf
      .filter((m) => m.sign === sign)
      .map((m) => {
        const from = astro.utOfJd(m.first) - 1;
        const to = astro.utOfJd(m.last) + 1;
        const days = nakshatraSpans(star, from, to)
          .map((s) => ({ ...F.keepDay(s.begin, s.end, by), span: s }))
          .filter((d) => d.day >= m.first && d.day <= m.last);
        return days.length ? pick(days) : null;
      })
      .filter(Boolean);

  const nearestFullMoon = (days) => {
    if (days.length === 1) return days[0];
    const score = (d) => {
      const e = astro.elongation(d.span.begin);
      return Math.abs(((e - 180 + 540) % 360) - 180);
    };
    return days.reduce((a, b) => (score(b) < score(a) ? b : a));
  };

  for (const f of F.FESTIVALS) {
    let list;
    switch (f.kind) {
      case 'lunar':
        list = lunarDays(months, f);
        break;
      case 'ekadashi':
        list = F.monthsNamed(months, f.month).map(ekadashiDay);
        break;
      case 'solar':
        list = ingresses
          .filter((i) => i.sign === f.sign)
          .map((i) => {
            const kept = F.solarDay(i.ut, f.by);
            return { day: kept.day + f.plus, margin: kept.margin };
          });
        break;
      case 'after':
        list = byKey.get(f.of).map((d) => ({ day: d.day + f.plus, margin: d.margin }));
        break;
      case 'special':
        list = special(f.key);
        break;
      default:
        throw new Error(f.kind);
    }
    list.sort((a, b) => a.day - b.day);
    byKey.set(f.key, list);
    log(`${f.key}: ${list.length}`);
  }
  return byKey;

  function special(key) {
    switch (key) {
      case 'varalakshmi_vrat':
        return lunarDays(months, { month: 5, tithi: 15, by: 'sunrise' }).map((p) => {
          let day = p.day - 1;
          while (weekday(day) !== F.FRIDAY) day -= 1;
          return { day, margin: p.margin };
        });
      case 'onam':
        return starDays(kerala, 4, F.NAKSHATRAS.Shravana, 'sunrise6', (days) => days[days.length - 1]);
      case 'karthigai_deepam':
        return starDays(tamil, 7, F.NAKSHATRAS.Krittika, 'pradosh', nearestFullMoon);
      case 'thaipusam':
        return tamil.filter((m) => m.sign === 9).map(thaipusamDay).filter(Boolean);
      case 'vaikuntha_ekadashi': {
        // A temple day, not a fast: the day whose sunrise falls in ekadashi.
        const fasts = months.map((month) => {
          const span = F.tithiSpan(month, 11);
          const kept = F.keepDay(span.begin, span.end, 'sunrise');
          return { day: kept.day, margin: kept.margin };
        });
        return tamil
          .filter((m) => m.sign === 8)
          .map((m) => fasts.find((d) => d.day >= m.first && d.day <= m.last))
          .filter(Boolean);
      }
      case 'holika_dahan':
        return lunarDays(months, { month: 12, tithi: 15, by: 'pradosh' }).map((d) => {
          const next = d.day + 1;
          const rise = astro.sunrise(next);
          const threeQuarters = rise + 0.75 * (astro.sunset(next) - rise);
          const later = d.span.end > astro.sunset(next) || d.span.end > threeQuarters;
          const margin = Math.min(d.margin, Math.abs(d.span.end - threeQuarters) * 1440);
          return { day: later ? next : d.day, margin };
        });
      case 'raksha_bandhan':
        return lunarDays(months, { month: 5, tithi: 15, by: 'aparahna' }).map((d) => {
          const bhadraEnd = (d.span.begin + d.span.end) / 2;
          const afternoon = MOMENTS.aparahna(d.day);
          const threeMuhurtas = astro.sunrise(d.day + 1) + 0.1;
          const later = afternoon < bhadraEnd && d.span.end > threeMuhurtas;
          const margin = Math.min(d.margin, Math.abs(afternoon - bhadraEnd) * 1440);
          return { day: later ? d.day + 1 : d.day, margin };
        });
      case 'dussehra':
        return lunarDays(months, { month: 7, tithi: 10, by: 'aparahna' }).map((d) => {
          const next = d.day + 1;
          const star = nakshatraAt(MOMENTS.aparahna(next));
          const later = d.span.end > astro.sunrise(next) && star === F.NAKSHATRAS.Shravana;
          return { day: later ? next : d.day, margin: d.margin };
        });
      case 'karva_chauth':
        return F.monthsNamed(months, 7).map((month) => {
          const span = F.tithiSpan(month, 19);
          const kept = keepOrSunrise(span.begin, span.end, 'moonrise');
          return { day: kept.day, margin: kept.margin };
        });
      case 'qoltas':
        return [];
      default:
        throw new Error(key);
    }
  }
}

module.exports = { computeAll, weekday };
