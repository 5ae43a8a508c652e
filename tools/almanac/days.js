'use strict';
// Which civil day a tithi, nakshatra or ingress is kept on. Every rule
// looks at one deciding moment of each day and keeps the first day whose
// moment lies inside the tithi; when no day's moment does (the tithi is
// shorter than the gap between two such moments), the day whose moment lies
// nearest to it. Each decision records how close it was.
const astro = require('./astro');

// The deciding moment of civil day `day` for each kind of rule.
const MOMENTS = {
  // The tithi in force at sunrise names the whole day (udaya).
  sunrise: (day) => astro.sunrise(day),
  // Noon of the day, the middle of madhyahna (third fifth of daylight).
  madhyahna: (day) => (astro.sunrise(day) + astro.sunset(day)) / 2,
  // The middle of aparahna, the fourth fifth of daylight.
  aparahna: (day) => astro.sunrise(day) + 0.7 * (astro.sunset(day) - astro.sunrise(day)),
  // The middle of purvahna, the first half of daylight.
  purvahna: (day) => astro.sunrise(day) + 0.25 * (astro.sunset(day) - astro.sunrise(day)),
  // Sunset, the opening of pradosh.
  pradosh: (day) => astro.sunset(day),
  // The middle of the night that follows the day.
  nishita: (day) => (astro.sunset(day) + astro.sunrise(day + 1)) / 2,
  // Moonrise of the evening: the Moon rises a few hours after sunset on
  // the fourth of the dark half.
  moonrise: (day) => astro.moonrise(day),
  // Six nazhika (2 h 24 min) after sunrise, the Kerala test for a star.
  sunrise6: (day) => astro.sunrise(day) + 0.1,
};

// Close calls: a deciding moment within this many minutes of a boundary.
const CLOSE_MINUTES = 5;

// The day for a span [begin, end) by `rule`; `margin` is the distance in
// minutes from the decisive moment to the nearest span boundary. When two
// days' moments lie inside, the first is kept, or the last with `keepLast`.
function keepDay(begin, end, rule, keepLast = false) {
  const moment = MOMENTS[rule];
  const first = astro.civilDay(begin) - 1;
  const last = astro.civilDay(end) + 1;
  let best = null;
  const misses = [];
  for (let day = first; day <= last; day++) {
    const m = moment(day);
    if (m === null) continue;
    if (m >= begin && m < end) {
      if (best === null || keepLast) best = { day, margin: Math.min(m - begin, end - m) * 1440 };
    } else {
      misses.push({ day, gap: m < begin ? begin - m : m - end });
    }
  }
  if (best !== null) {
    // A close call also when a neighbouring day's moment nearly fell inside.
    for (const day of [best.day - 1, best.day + 1]) {
      const m = moment(day);
      if (m === null || (m >= begin && m < end)) continue;
      const gap = (m < begin ? begin - m : m - end) * 1440;
      best.margin = Math.min(best.margin, gap);
    }
    return best;
  }
  // The tithi lies between the moments of two days: it belongs to the day
  // whose moment comes before it, as a skipped tithi belongs to the day from
  // whose sunrise to the next it runs.
  const before = misses.filter((x) => moment(x.day) < begin).pop();
  const next = misses.find((x) => x.day === before.day + 1);
  return { day: before.day, margin: Math.min(before.gap, next.gap) * 1440, skipped: true };
}

module.exports = { CLOSE_MINUTES, MOMENTS, keepDay };
