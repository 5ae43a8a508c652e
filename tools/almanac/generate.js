'use strict';
// Writes kelm-core/src/events/almanac_dates.cpp (the ALMANAC_DATES table) and,
// beside it, almanac_dates.rules.txt (each festival's rule and the close
// calls), from the astronomy in this folder. Run with `npm ci && npm run
// generate` in this folder; the output is the same on every run.
const fs = require('fs');
const path = require('path');
const astro = require('./astro');
const { computeAll } = require('./compute');
const { CLOSE_MINUTES } = require('./days');
const { FESTIVALS } = require('./festivals');
const { gregorianToJdn, formatJdn } = require('../shared/day_numbers');

const FIRST_YEAR = 2000;
const LAST_YEAR = 2321;
const MAX_OFFSET = 65;
const NO_DATE = 255;
const ROOT = path.join(__dirname, '..', '..');
const OUTPUT = path.join(ROOT, 'kelm-core', 'src', 'events', 'almanac_dates.cpp');
const RULES = path.join(ROOT, 'kelm-core', 'src', 'events', 'almanac_dates.rules.txt');
const PUBLISHED = path.join(ROOT, 'kelm-core', 'tests', 'data', 'almanac_published.tsv');
const MONTH_NAMES = ['', 'January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];

// Rows the table must reproduce: base month and the days of table years
// 2000, 2024 and 2025; and the only table years without a date.
const TELLING = {
  vaisakhi: [4, '2000-04-13', '2024-04-13', '2025-04-13'],
  holi: [3, '2000-03-20', '2024-03-25', '2025-03-14'],
  makar_sankranti: [1, '2000-01-15', '2024-01-15', '2025-01-14'],
  navaratri: [9, '2000-09-28', '2024-10-03', '2025-09-22'],
  diwali: [10, '2000-10-26', '2024-10-31', '2025-10-20'],
  guru_nanak: [11, '2000-11-11', '2024-11-15', '2025-11-05'],
  vaikuntha_ekadashi: [12, '2001-01-06', '2025-01-10', '2025-12-30'],
};
const NO_DATE_YEARS = { vaikuntha_ekadashi: [2086, 2105, 2124, 2170, 2265, 2284], qoltas: 'all' };

// The offsets of one festival for base month `base`: each table year takes
// the one day that falls within MAX_OFFSET days of the first of its base
// month. Returns the offsets and how many days found a year.
function assign(days, base) {
  const offsets = [];
  const used = new Set();
  for (let year = FIRST_YEAR; year <= LAST_YEAR; year++) {
    const first = gregorianToJdn(year, base, 1);
    const inside = days.filter((d) => d.day >= first && d.day <= first + MAX_OFFSET);
    if (inside.length > 1) return null;
    if (inside.length === 0) {
      offsets.push(NO_DATE);
    } else {
      offsets.push(inside[0].day - first);
      used.add(inside[0]);
    }
  }
  return { offsets, used };
}

// The base month that gives most table years a day, then the smallest
// offsets; every day between the first and the last table year must land.
function chooseBase(key, days) {
  let best = null;
  for (let base = 1; base <= 12; base++) {
    const a = assign(days, base);
    if (!a) continue;
    const dated = a.offsets.filter((o) => o !== NO_DATE).length;
    const largest = Math.max(...a.offsets.filter((o) => o !== NO_DATE), 0);
    if (!best || dated > best.dated || (dated === best.dated && largest < best.largest)) {
      best = { base, dated, largest, ...a };
    }
  }
  if (!best) throw new Error(`${key}: no base month fits`);
  const lo = gregorianToJdn(FIRST_YEAR, best.base, 1);
  const hi = gregorianToJdn(LAST_YEAR, best.base, 1) + MAX_OFFSET;
  const lost = days.filter((d) => d.day >= lo + 366 && d.day <= hi - 366 && !best.used.has(d));
  if (lost.length) throw new Error(`${key}: ${formatJdn(lost[0].day)} fits no table year`);
  return best;
}

function checkRow(key, row, days) {
  const told = TELLING[key];
  if (told) {
    if (row.base !== told[0]) throw new Error(`${key}: base month ${row.base}, expected ${told[0]}`);
    [2000, 2024, 2025].forEach((year, i) => {
      const offset = row.offsets[year - FIRST_YEAR];
      const got = offset === NO_DATE ? 'none' : formatJdn(gregorianToJdn(year, row.base, 1) + offset);
      if (got !== told[i + 1]) throw new Error(`${key} ${year}: ${got}, expected ${told[i + 1]}`);
    });
  }
  const missing = [];
  row.offsets.forEach((o, i) => o === NO_DATE && missing.push(FIRST_YEAR + i));
  const allowed = NO_DATE_YEARS[key];
  if (allowed === 'all') {
    if (days.length) throw new Error(`${key}: expected no dates`);
  } else if (JSON.stringify(missing) !== JSON.stringify(allowed || [])) {
    throw new Error(`${key}: no date in ${missing.join(', ')}`);
  }
}

function readPublished() {
  return fs
    .readFileSync(PUBLISHED, 'utf8')
    .split('\n')
    .filter((line) => line && !line.startsWith('#'))
    .map((line) => {
      const [key, date, source] = line.split('\t');
      return { key, date, source };
    });
}

function checkPublished(all) {
  const rows = readPublished();
  const wrong = rows.filter((r) => !all.get(r.key).some((d) => formatJdn(d.day) === r.date));
  if (wrong.length) {
    throw new Error(`published dates not reproduced:\n${wrong.map((r) => `  ${r.key} ${r.date} (${r.source})`).join('\n')}`);
  }
  return rows.length;
}

function cppRow(key, row) {
  const digits = row.offsets.map((o) => (o === NO_DATE ? '--' : String(o).padStart(2, '0'))).join('');
  const lines = [];
  for (let i = 0; i < digits.length; i += 80) lines.push(`        "${digits.slice(i, i + 80)}"`);
  const name = key
    .split('_')
    .map((w) => w[0].toUpperCase() + w.slice(1))
    .join('');
  return `    row(Festival::${name}, ${MONTH_NAMES[row.base]},\n${lines.join('\n')}),`;
}

function writeCpp(rows) {
  const months = [...new Set(rows.map((r) => r.base))].sort((a, b) => a - b);
  const text = `// The almanac date table of the Hindu and Sikh festivals, table years 2000
// to 2321. Generated by tools/almanac (see its README); do not edit by hand.
//
// One row per festival in \`Festival\` order: the base month, then two digits
// per table year from 2000 on (40 years a line), the days from the first of
// the base month to the festival; "--" is a year without a date. The rule
// behind each row is in almanac_dates.rules.txt.
#include <string_view>

#include "kelm/events/table_dates.hpp"

namespace kelm {
namespace {

enum Month : std::uint8_t {
${months.map((m) => `  ${MONTH_NAMES[m]} = ${m},`).join('\n')}
};

constexpr AlmanacRow row(Festival festival, std::uint8_t base_month, std::string_view digits) {
  AlmanacRow result{FESTIVAL_KEYS[static_cast<std::size_t>(festival)], {}, base_month, 0};
  for (std::size_t i = 0; i < result.offsets.size(); ++i) {
    const char tens = digits[2 * i];
    const char ones = digits[2 * i + 1];
    result.offsets[i] =
        tens == '-' ? kAlmanacNoDate : static_cast<std::uint8_t>((tens - '0') * 10 + (ones - '0'));
  }
  return result;
}

constexpr std::array<AlmanacRow, ${rows.length}> kRows = {
${rows.map((r) => cppRow(r.key, r)).join('\n')}
};

}  // namespace

constinit const std::span<const AlmanacRow> ALMANAC_DATES{kRows};

}  // namespace kelm
`;
  fs.writeFileSync(OUTPUT, text);
}

function versionOf(pkg) {
  const file = path.join(__dirname, 'node_modules', pkg, 'package.json');
  return JSON.parse(fs.readFileSync(file, 'utf8')).version;
}

function writeRules(rows) {
  const out = [];
  out.push('Almanac festival rules and close calls (generated by tools/almanac).');
  out.push('');
  out.push(`Reference place: ${astro.PLACE.name} (${astro.PLACE.latitude} N, ${astro.PLACE.longitude} E), days in IST (UTC+5:30).`);
  out.push(`Ephemeris: astronomy-engine ${versionOf('astronomy-engine')}; sidereal longitudes with the Lahiri ayanamsa.`);
  out.push('Months are amanta (new moon to new moon), named by the sidereal sign of the Sun at the opening');
  out.push('new moon; a month the Sun enters no sign in is adhika and its festivals wait for the nija month.');
  out.push('Sunrise and sunset: upper limb with standard refraction. Afternoon = middle of the fourth fifth');
  out.push('of daylight; midday = halfway from sunrise to sunset; morning = middle of the first half of daylight;');
  out.push('midnight = halfway from sunset to the next sunrise. A tithi that no day\'s deciding moment falls in');
  out.push('belongs to the day whose moment comes just before it.');
  out.push('');
  out.push('Rules, one per festival (table row, key, base month, rule):');
  rows.forEach((r, i) => out.push(`${String(i).padStart(2)} ${r.key} (${MONTH_NAMES[r.base]}): ${r.text}`));
  out.push('');
  out.push(`Close calls: table years where the deciding moment lay within ${CLOSE_MINUTES} minutes of a boundary`);
  out.push('(tithi, nakshatra, ingress or the rule\'s own threshold), with the day kept and the margin.');
  for (const r of rows) {
    const close = r.closeCalls;
    if (!close.length) continue;
    out.push(`${r.key}: ${close.map((c) => `${c.year} ${c.date} (${c.margin} min)`).join(', ')}`);
  }
  fs.writeFileSync(RULES, `${out.join('\n')}\n`);
}

function main() {
  const all = computeAll();
  const published = checkPublished(all);
  const rows = FESTIVALS.map((f) => {
    const days = all.get(f.key);
    const row = days.length ? chooseBase(f.key, days) : { base: 1, offsets: Array(LAST_YEAR - FIRST_YEAR + 1).fill(NO_DATE) };
    checkRow(f.key, row, days);
    const closeCalls = [];
    row.offsets.forEach((o, i) => {
      if (o === NO_DATE) return;
      const day = gregorianToJdn(FIRST_YEAR + i, row.base, 1) + o;
      const d = days.find((x) => x.day === day);
      if (d.margin < CLOSE_MINUTES) closeCalls.push({ year: FIRST_YEAR + i, date: formatJdn(day), margin: Math.round(d.margin) });
    });
    return { key: f.key, text: f.text, base: row.base, offsets: row.offsets, closeCalls };
  });
  writeCpp(rows);
  writeRules(rows);
  const close = rows.reduce((n, r) => n + r.closeCalls.length, 0);
  console.log(`wrote ${rows.length} rows; ${published} published dates reproduced; ${close} close calls`);
}

main();
