'use strict';
// The table rows, taken from lunar-javascript's Chinese calendar (new moons and
// solar terms in UTC+8), with the structural checks every row must pass.
const { LunarYear } = require('lunar-javascript');
const { gregorianToJdn } = require('../shared/day_numbers');

// One Chinese year: its months in sequence as { number, leap, first, days }.
function monthsOf(year) {
  return LunarYear.fromYear(year)
    .getMonthsInYear()
    .map((m) => ({
      number: Math.abs(m.getMonth()),
      leap: m.isLeap(),
      first: m.getFirstJulianDay(),
      days: m.getDayCount(),
    }));
}

function fail(year, what) {
  throw new Error(`Chinese year ${year}: ${what}`);
}

// Checks the months of `year` and turns them into a row. `nextFirst` is the day
// of the following new year, which the months must reach exactly.
function rowOf(year, months, nextFirst) {
  if (months.length !== 12 && months.length !== 13) fail(year, `${months.length} months`);
  let leapMonth = 0;
  let mask = 0;
  let expectedNumber = 1;
  let day = months[0].first;
  months.forEach((m, j) => {
    if (m.days !== 29 && m.days !== 30) fail(year, `a month of ${m.days} days`);
    if (m.first !== day) fail(year, `month ${j} does not follow the one before`);
    if (m.leap) {
      if (leapMonth !== 0 || j === 0 || m.number !== expectedNumber - 1) fail(year, 'leap month');
      leapMonth = m.number;
    } else {
      if (m.number !== expectedNumber) fail(year, `month ${m.number} out of order`);
      expectedNumber += 1;
    }
    if (m.days === 30) mask |= 1 << j;
    day += m.days;
  });
  if (expectedNumber !== 13) fail(year, 'does not end with month 12');
  if ((leapMonth !== 0) !== (months.length === 13)) fail(year, 'leap month and month count');
  if (leapMonth > 11) fail(year, `leap month ${leapMonth}`);
  if (day !== nextFirst) fail(year, 'months do not reach the next new year');

  const newYearOffset = months[0].first - gregorianToJdn(year, 1, 21);
  if (newYearOffset < 0 || newYearOffset > 31) fail(year, `new-year offset ${newYearOffset}`);
  return { year, leapMonth, newYearOffset, mask, months };
}

// Rows for Chinese years first..last, each checked against the next new year.
function buildRows(first, last) {
  const rows = [];
  let months = monthsOf(first);
  for (let year = first; year <= last; year += 1) {
    const next = monthsOf(year + 1);
    rows.push(rowOf(year, months, next[0].first));
    months = next;
  }
  return { rows, end: months[0].first };
}

module.exports = { buildRows };
