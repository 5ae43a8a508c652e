// Writes kelm-core/tests/data/hebrew_years.csv from an independent Hebrew
// calendar implementation. See README.md.
import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { HDate, months } from '@hebcal/core';

const FIRST = 5700;
const LAST = 6100;
const RD_TO_JDN = 1721425; // day 1 of the rata die count is JDN 1721426

const jdn = (day, month, year) => new HDate(day, month, year).abs() + RD_TO_JDN;

const lines = ['year,new_year,length,heshvan,kislev,nisan_15'];
for (let y = FIRST; y <= LAST; ++y) {
  lines.push([
    y,
    jdn(1, months.TISHREI, y),
    HDate.daysInYear(y),
    HDate.daysInMonth(months.CHESHVAN, y),
    HDate.daysInMonth(months.KISLEV, y),
    jdn(15, months.NISAN, y),
  ].join(','));
}
const out = fileURLToPath(new URL('../../kelm-core/tests/data/hebrew_years.csv', import.meta.url));
writeFileSync(out, lines.join('\n') + '\n');
console.log(`wrote ${LAST - FIRST + 1} years to ${out}`);
