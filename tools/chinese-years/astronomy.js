'use strict';
// Astronomical cross-check of the table with astronomy-engine. A Chinese month
// starts on the civil date in China (UTC+8) of a new moon; the month holding
// the winter solstice is month 11, and in a solstice-to-solstice span of 13
// months the first month without a principal solar term (sun at a multiple of
// 30 degrees) is the intercalary one.
const Astronomy = require('astronomy-engine');

const J2000 = 2451545; // astronomy-engine's `ut` counts days from 2000-01-01 12:00 UTC
const CHINA = 8 / 24;

// Civil day number in UTC+8 of a time, and minutes to the nearest midnight
// there (how close the call was).
function civilDay(time) {
  const local = time.ut + J2000 + 0.5 + CHINA;
  const day = Math.floor(local);
  const fraction = local - day;
  return { day, minutes: Math.min(fraction, 1 - fraction) * 1440, time };
}

function timeOfDay(day) {
  return Astronomy.MakeTime(day - J2000 - 0.5);
}

// New moons from about 20 days before day `from` to 20 days after day `to`.
function newMoons(from, to) {
  const moons = [];
  let quarter = Astronomy.SearchMoonQuarter(timeOfDay(from - 20));
  for (;;) {
    if (quarter.quarter === 0) {
      const moon = civilDay(quarter.time);
      moons.push(moon);
      if (moon.day > to + 20) return moons;
    }
    quarter = Astronomy.NextMoonQuarter(quarter);
  }
}

// Civil days of the principal terms from `from` to `to`, with each longitude.
function principalTerms(from, to) {
  const terms = [];
  let time = timeOfDay(from);
  let longitude = Math.ceil(Astronomy.SunPosition(time).elon / 30) * 30;
  for (;;) {
    time = Astronomy.SearchSunLongitude(longitude % 360, time, 40);
    const term = civilDay(time);
    if (term.day > to) return terms;
    terms.push({ day: term.day, longitude: longitude % 360 });
    longitude += 30;
    time = time.AddDays(1);
  }
}

// Month numbers and leap flags of the lunations moons[i]..moons[i+1].
function numberLunations(moons, terms) {
  const holds = moons.slice(0, -1).map((moon, i) =>
    terms.filter((t) => t.day >= moon.day && t.day < moons[i + 1].day).map((t) => t.longitude));
  const solstices = [];
  holds.forEach((h, i) => {
    if (h.includes(270)) solstices.push(i);
  });
  const months = new Array(holds.length).fill(null);
  for (let s = 0; s + 1 < solstices.length; s += 1) {
    const [a, b] = [solstices[s], solstices[s + 1]];
    let leapAt = -1;
    if (b - a === 13) leapAt = holds.findIndex((h, i) => i > a && i < b && h.length === 0);
    let number = 11;
    for (let i = a; i < b; i += 1) {
      if (i === leapAt) {
        months[i] = { number: number === 1 ? 12 : number - 1, leap: true };
        continue;
      }
      months[i] = { number, leap: false };
      number = (number % 12) + 1;
    }
  }
  return months;
}

// Compares the table's months (in sequence, each { first, number, leap }, then
// the first day after the table as `end`) with the sky. Returns the month
// starts that differ, the month numbers that differ, and the conjunctions that
// fell within `closeMinutes` of midnight in UTC+8.
function crossCheck(tableMonths, end, closeMinutes) {
  const first = tableMonths[0].first;
  const moons = newMoons(first - 400, end + 400);
  const terms = principalTerms(first - 420, end + 420);
  const numbering = numberLunations(moons, terms);

  let k = moons.findIndex((m) => Math.abs(m.day - first) <= 2);
  if (k < 0) throw new Error('no new moon near the first month start');
  const starts = [];
  const numbers = [];
  const close = [];
  const months = [...tableMonths, { first: end }];
  months.forEach((month, i) => {
    const moon = moons[k + i];
    if (Math.abs(moon.day - month.first) > 2) throw new Error(`lost the lunation at ${month.first}`);
    if (moon.day !== month.first) starts.push({ first: month.first, moon });
    if (moon.minutes <= closeMinutes) close.push({ first: month.first, moon });
    const sky = numbering[k + i];
    if (month.number === undefined) return;
    if (!sky) throw new Error(`no month number for the lunation at ${month.first}`);
    if (sky.number !== month.number || sky.leap !== month.leap) numbers.push({ month, sky });
  });
  return { starts, numbers, close };
}

module.exports = { crossCheck };
