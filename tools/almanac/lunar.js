'use strict';
// The amanta lunisolar calendar: months from new moon to new moon, each
// named by the sidereal sign the Sun stands in at the new moon that opens
// it. A month in whose course the Sun enters no sign repeats the next
// month's name and is its adhika (leap) month; a month in which the Sun
// enters two signs leaves one name out (kshaya) and carries both.
const astro = require('./astro');

// Months are numbered 1 = Chaitra, 2 = Vaishakha, 3 = Jyeshtha, 4 = Ashadha,
// 5 = Shravana, 6 = Bhadrapada, 7 = Ashvin, 8 = Kartika, 9 = Margashirsha,
// 10 = Pausha, 11 = Magha, 12 = Phalguna.

// The Sun in sign s (0 = Mesha) at the opening new moon names month s + 2:
// Meena (11) gives Chaitra, the month in which the Sun enters Mesha.
function monthOfSign(sign) {
  return ((sign + 1) % 12) + 1;
}

// All months whose opening new moon falls between two moments, in order.
// Each: { start, end, name, adhika, kshaya (the name left out, or 0) }.
function buildMonths(fromUt, toUt) {
  const moons = [];
  let t = astro.newMoonAfter(fromUt);
  while (t < toUt + 40) {
    moons.push(t);
    t = astro.newMoonAfter(t + 20);
  }
  const signs = moons.map((m) => Math.floor(astro.sunSidereal(m) / 30));
  const months = [];
  for (let i = 0; i + 1 < moons.length; i++) {
    const steps = (signs[i + 1] - signs[i] + 12) % 12;
    months.push({
      start: moons[i],
      end: moons[i + 1],
      name: monthOfSign(signs[i]),
      adhika: steps === 0,
      kshaya: steps === 2 ? monthOfSign(signs[i] + 1) : 0,
    });
  }
  return months.filter((m) => m.start <= toUt);
}

// The moments a tithi (1..30) of a month begins and ends.
function tithiSpan(month, tithi) {
  const begin = tithi === 1 ? month.start : astro.elongationTime(12 * (tithi - 1), month.start + 0.5 * (tithi - 1) - 1.5);
  const end = tithi === 30 ? month.end : astro.elongationTime(12 * tithi, begin + 0.3);
  return { begin, end };
}

module.exports = { buildMonths, monthOfSign, tithiSpan };
