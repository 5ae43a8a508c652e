'use strict';
// The festivals in table order, each with its rule. Lunar dates are amanta:
// month 1 = Chaitra .. 12 = Phalguna, tithi 1..15 the bright half and
// 16..30 the dark half (30 = amavasya). A Sikh date written "Vaisakh vadi 1"
// (dark half of the month that ends at its full moon) is the dark half of the
// amanta month before: Chaitra, tithi 16.
const astro = require('./astro');
const { keepDay } = require('./days');
const { tithiSpan } = require('./lunar');

// Signs count from 0 = Mesha (0 degrees sidereal) to 11 = Meena.
const NAKSHATRAS = { Krittika: 3, Pushya: 8, Shravana: 22 };
const FRIDAY = 5;

const lunar = (month, tithi, by, text) => ({ kind: 'lunar', month, tithi, by, text });
// The fast of a shukla ekadashi; see ekadashiDay in compute.js.
const ekadashi = (month, text) => ({
  kind: 'ekadashi',
  month,
  text: `${text}: the fast day, ekadashi at sunrise (the second of two), a day earlier when the dwadashi after it touches no sunrise`,
});
const solar = (sign, by, plus, text) => ({ kind: 'solar', sign, by, plus, text });
const after = (of, plus, text) => ({ kind: 'after', of, plus, text });
const special = (text) => ({ kind: 'special', text });

const FESTIVALS = [
  ['vaisakhi', solar(0, 'sunrise', 0, 'the day (sunrise to sunrise) in which the Sun enters Mesha')],
  ['diwali', lunar(7, 30, 'pradosh', 'Ashvin amavasya (Kartika amavasya where months end at full moon), in force at sunset')],
  ['guru_nanak', lunar(8, 15, 'sunrise', 'Kartika purnima at sunrise')],
  ['makar_sankranti', solar(9, 'sunset', 0, 'the Sun enters Makara: that day, or the next when after sunset')],
  ['lohri', after('makar_sankranti', -1, 'the eve of Makar Sankranti')],
  ['maha_shivaratri', lunar(11, 29, 'nishita', 'Magha krishna chaturdashi (Phalguna where months end at full moon) at midnight')],
  ['holika_dahan', special('Phalguna purnima in force at sunset; the next evening instead when purnima is still in force at that sunset, or lasts past three quarters of that day (the first evening then lies in Bhadra)')],
  ['holi', after('holika_dahan', 1, 'the day after Holika Dahan')],
  ['hindu_new_year', lunar(1, 1, 'sunrise', 'Chaitra shukla pratipada at sunrise')],
  ['rama_navami', lunar(1, 9, 'madhyahna', 'Chaitra shukla navami at midday')],
  ['hanuman_jayanti', lunar(1, 15, 'sunrise', 'Chaitra purnima at sunrise')],
  ['akshaya_tritiya', lunar(2, 3, 'purvahna', 'Vaishakha shukla tritiya in the morning (middle of the first half of daylight)')],
  ['parashurama_jayanti', lunar(2, 3, 'pradosh', 'Vaishakha shukla tritiya in force at sunset')],
  ['sita_navami', lunar(2, 9, 'madhyahna', 'Vaishakha shukla navami at midday')],
  ['narasimha_jayanti', lunar(2, 14, 'pradosh', 'Vaishakha shukla chaturdashi in force at sunset')],
  ['buddha_purnima', lunar(2, 15, 'sunrise', 'Vaishakha purnima at sunrise')],
  ['vat_savitri', lunar(2, 30, 'aparahna', 'Vaishakha amavasya (Jyeshtha amavasya where months end at full moon) in the afternoon')],
  ['ganga_dussehra', lunar(3, 10, 'sunrise', 'Jyeshtha shukla dashami at sunrise')],
  ['nirjala_ekadashi', ekadashi(3, 'Jyeshtha shukla ekadashi')],
  ['jyeshtha_purnima', lunar(3, 15, 'sunrise', 'Jyeshtha purnima at sunrise')],
  ['rath_yatra', lunar(4, 2, 'sunrise', 'Ashadha shukla dwitiya at sunrise')],
  ['devshayani_ekadashi', ekadashi(4, 'Ashadha shukla ekadashi')],
  ['guru_purnima', lunar(4, 15, 'sunrise', 'Ashadha purnima at sunrise')],
  ['vassa_begins', after('guru_purnima', 1, 'the day after Ashadha purnima')],
  ['hariyali_teej', lunar(5, 3, 'sunrise', 'Shravana shukla tritiya at sunrise')],
  ['nag_panchami', lunar(5, 5, 'sunrise', 'Shravana shukla panchami at sunrise')],
  ['varalakshmi_vrat', special('the last Friday before the day of Shravana purnima (at sunrise)')],
  ['raksha_bandhan', special('Shravana purnima in the afternoon; the next day when that afternoon lies in Bhadra (the first half of purnima) and purnima lasts three muhurtas past the next sunrise')],
  ['janmashtami', lunar(5, 23, 'sunrise', 'Shravana krishna ashtami (Bhadrapada where months end at full moon) at sunrise, the day the national holiday lists keep')],
  ['hartalika_teej', lunar(6, 3, 'sunrise', 'Bhadrapada shukla tritiya at sunrise')],
  ['ganesh_chaturthi', lunar(6, 4, 'madhyahna', 'Bhadrapada shukla chaturthi at midday')],
  ['radha_ashtami', lunar(6, 8, 'madhyahna', 'Bhadrapada shukla ashtami at midday')],
  ['onam', special('Thiruvonam (Shravana nakshatra, six nazhika after sunrise) in Chingam (the Sun in Simha, Kerala rule); the later one when Chingam has two')],
  ['anant_chaturdashi', lunar(6, 14, 'sunrise', 'Bhadrapada shukla chaturdashi at sunrise')],
  ['pitru_paksha', lunar(6, 15, 'aparahna', 'Bhadrapada purnima in the afternoon (the first shraddha)')],
  ['vishwakarma_puja', solar(5, 'civil', 0, 'the civil day on which the Sun enters Kanya')],
  ['mahalaya_amavasya', lunar(6, 30, 'aparahna', 'Bhadrapada amavasya (Ashvin amavasya where months end at full moon) in the afternoon')],
  ['navaratri', lunar(7, 1, 'sunrise', 'Ashvin shukla pratipada at sunrise')],
  ['durga_ashtami', lunar(7, 8, 'sunrise', 'Ashvin shukla ashtami at sunrise')],
  ['dussehra', special('Ashvin shukla dashami in the afternoon; the next day when dashami is still in force at its sunrise and Shravana nakshatra in its afternoon')],
  ['sharad_purnima', lunar(7, 15, 'nishita', 'Ashvin purnima at midnight')],
  ['ashvin_purnima', lunar(7, 15, 'sunrise', 'Ashvin purnima at sunrise')],
  ['kathina_begins', after('ashvin_purnima', 1, 'the day after Ashvin purnima')],
  ['karva_chauth', special('Ashvin krishna chaturthi (Kartika where months end at full moon) at moonrise; when no moonrise falls in it, the day it is in force at sunrise')],
  ['ahoi_ashtami', lunar(7, 23, 'pradosh', 'Ashvin krishna ashtami in force at sunset')],
  ['dhanteras', lunar(7, 28, 'pradosh', 'Ashvin krishna trayodashi in force at sunset')],
  ['narak_chaturdashi', after('diwali', -1, 'the day before Diwali')],
  ['kali_puja', lunar(7, 30, 'nishita', 'Ashvin amavasya at midnight')],
  ['govardhan_puja', lunar(8, 1, 'sunrise', 'Kartika shukla pratipada at sunrise')],
  ['bhai_dooj', lunar(8, 2, 'aparahna', 'Kartika shukla dwitiya in the afternoon')],
  ['chhath_puja', lunar(8, 6, 'sunrise', 'Kartika shukla shashthi at sunrise (the day of the evening offering)')],
  ['prabodhini_ekadashi', ekadashi(8, 'Kartika shukla ekadashi')],
  ['tulsi_vivah', lunar(8, 12, 'sunrise', 'Kartika shukla dwadashi at sunrise')],
  ['dev_deepawali', lunar(8, 15, 'pradosh', 'Kartika purnima in force at sunset')],
  ['gita_jayanti', ekadashi(9, 'Margashirsha shukla ekadashi')],
  ['datta_jayanti', lunar(9, 15, 'pradosh', 'Margashirsha purnima in force at sunset')],
  ['vaikuntha_ekadashi', special('the day with shukla ekadashi at sunrise (the first of two; a skipped ekadashi on the day it runs in) that falls in Margazhi (the days whose sunrise sees the Sun in Dhanu); none in a year whose Margazhi has none')],
  ['karthigai_deepam', special('Krittika nakshatra in force at sunset (when it covers no sunset, the evening before it) in Karthigai (the days whose sunrise sees the Sun in Vrischika)')],
  ['qoltas', special('not identified: no date')],
  ['mauni_amavasya', lunar(10, 30, 'sunrise', 'Pausha amavasya (Magha amavasya where months end at full moon) at sunrise')],
  ['thaipusam', special('Pushya nakshatra in force at sunset in Thai (the days whose sunrise sees the Sun in Makara); of two, the one nearer the full moon')],
  ['vasant_panchami', lunar(11, 5, 'sunrise', 'Magha shukla panchami at sunrise')],
  ['ratha_saptami', lunar(11, 7, 'sunrise', 'Magha shukla saptami at sunrise')],
  ['magha_purnima', lunar(11, 15, 'sunrise', 'Magha purnima at sunrise')],
  ['guru_gobind_singh', lunar(10, 7, 'sunrise', 'Poh sudi 7: Pausha shukla saptami at sunrise')],
  ['guru_arjan_martyrdom', lunar(3, 4, 'sunrise', 'Jeth sudi 4: Jyeshtha shukla chaturthi at sunrise')],
  ['guru_tegh_bahadur_martyrdom', lunar(9, 5, 'sunrise', 'Maghar sudi 5: Margashirsha shukla panchami at sunrise')],
  ['granth_prakash', lunar(6, 1, 'sunrise', 'Bhadon sudi 1: Bhadrapada shukla pratipada at sunrise')],
  ['granth_gurgaddi', lunar(8, 4, 'sunrise', 'Kartik sudi 4: Kartika shukla chaturthi at sunrise')],
  ['hola_mohalla', after('holi', 1, 'the day after Holi')],
  ['bandi_chhor', after('diwali', 0, 'the day of Diwali')],
  ['maghi', after('makar_sankranti', 0, 'the day of Makar Sankranti (1 Magh)')],
  ['nanakshahi_new_year', solar(11, 'sunrise', 0, '1 Chet: the day (sunrise to sunrise) in which the Sun enters Meena')],
  ['guru_angad', lunar(1, 16, 'sunrise', 'Vaisakh vadi 1: Chaitra krishna pratipada at sunrise')],
  ['chamkaur_sahibzade', solar(8, 'sunrise', 7, '8 Poh: seven days after the day in which the Sun enters Dhanu')],
  ['sirhind_sahibzade', solar(8, 'sunrise', 12, '13 Poh: twelve days after the day in which the Sun enters Dhanu')],
  ['guru_amar_das', lunar(2, 14, 'sunrise', 'Vaisakh sudi 14: Vaishakha shukla chaturdashi at sunrise')],
  ['guru_ram_das', lunar(7, 17, 'sunrise', 'Kartik vadi 2: Ashvin krishna dwitiya at sunrise')],
  ['guru_arjan', lunar(1, 22, 'sunrise', 'Vaisakh vadi 7: Chaitra krishna saptami at sunrise')],
  ['guru_hargobind', lunar(3, 22, 'sunrise', 'Harh vadi 7: Jyeshtha krishna saptami at sunrise')],
  ['guru_har_rai', lunar(11, 13, 'sunrise', 'Magh sudi 13: Magha shukla trayodashi at sunrise')],
  ['guru_har_krishan', lunar(4, 25, 'sunrise', 'Sawan vadi 10: Ashadha krishna dashami at sunrise')],
  ['guru_tegh_bahadur', lunar(1, 20, 'sunrise', 'Vaisakh vadi 5: Chaitra krishna panchami at sunrise')],
  ['miri_piri', lunar(4, 5, 'sunrise', 'Harh sudi 5: Ashadha shukla panchami at sunrise')],
  ['gurgaddi_har_rai', lunar(1, 5, 'sunrise', 'Chet sudi 5 (the day Guru Hargobind passed): Chaitra shukla panchami at sunrise')],
  ['gurgaddi_amar_das', lunar(1, 1, 'sunrise', 'Chet sudi 1: Chaitra shukla pratipada at sunrise')],
  ['gurgaddi_hargobind', lunar(2, 29, 'sunrise', 'Jeth vadi 14: Vaishakha krishna chaturdashi at sunrise')],
  ['gurgaddi_arjan', lunar(6, 3, 'sunrise', 'Bhadon sudi 3 (the day Guru Ram Das passed): Bhadrapada shukla tritiya at sunrise')],
  ['gurgaddi_ram_das', lunar(6, 15, 'sunrise', 'Bhadon sudi 15 (the day Guru Amar Das passed): Bhadrapada purnima at sunrise')],
  ['gurgaddi_angad', lunar(6, 25, 'sunrise', 'Assu vadi 10: Bhadrapada krishna dashami at sunrise')],
  ['gurgaddi_gobind_singh', lunar(9, 5, 'sunrise', 'Maghar sudi 5 (the day Guru Tegh Bahadur was executed): Margashirsha shukla panchami at sunrise')],
  ['joti_jot_angad', lunar(1, 4, 'sunrise', 'Chet sudi 4: Chaitra shukla chaturthi at sunrise')],
  ['joti_jot_hargobind', lunar(1, 5, 'sunrise', 'Chet sudi 5: Chaitra shukla panchami at sunrise')],
  ['joti_jot_ram_das', lunar(6, 3, 'sunrise', 'Bhadon sudi 3: Bhadrapada shukla tritiya at sunrise')],
  ['joti_jot_amar_das', lunar(6, 15, 'sunrise', 'Bhadon sudi 15: Bhadrapada purnima at sunrise')],
  ['joti_jot_nanak', lunar(7, 10, 'sunrise', 'Assu sudi 10: Ashvin shukla dashami at sunrise')],
  ['joti_jot_har_rai', lunar(7, 24, 'sunrise', 'Kartik vadi 9: Ashvin krishna navami at sunrise')],
  ['joti_jot_har_krishan', lunar(1, 14, 'sunrise', 'Chet sudi 14: Chaitra shukla chaturdashi at sunrise')],
  ['joti_jot_gobind_singh', lunar(8, 5, 'sunrise', 'Kartik sudi 5: Kartika shukla panchami at sunrise')],
  ['granth_sampuranta', lunar(5, 16, 'sunrise', 'Bhadon vadi 1: Shravana krishna pratipada at sunrise')],
].map(([key, rule]) => ({ key, ...rule }));

// Lunar-month festivals are kept in the nija month when the name repeats,
// and in the month that carries a left-out (kshaya) name as well.
function monthsNamed(months, name) {
  return months.filter((m) => (m.name === name && !m.adhika) || m.kshaya === name);
}

function hinduDay(ut) {
  const day = astro.civilDay(ut);
  return ut < astro.sunrise(day) ? day - 1 : day;
}

// The civil day a solar month begins on (or its sankranti is kept), by
// regional rule.
function solarDay(ut, by) {
  const day = astro.civilDay(ut);
  const minutes = (a, b) => Math.abs(a - b) * 1440;
  // Distance to the nearer sunrise, for the rules that turn on sunrise.
  const fromSunrise = () => {
    const d = hinduDay(ut);
    return Math.min(minutes(ut, astro.sunrise(d)), minutes(ut, astro.sunrise(d + 1)));
  };
  switch (by) {
    case 'sunrise': // the day from sunrise to sunrise that holds it
      return { day: hinduDay(ut), margin: fromSunrise() };
    case 'dawn': // the first day whose sunrise sees the Sun in the new sign
      return { day: hinduDay(ut) + 1, margin: fromSunrise() };
    case 'sunset': // that day if before sunset, else the next
      return { day: ut < astro.sunset(day) ? day : day + 1, margin: minutes(ut, astro.sunset(day)) };
    case 'civil': // the civil day
      return { day, margin: Math.min(minutes(ut, astro.localMidnight(day)), minutes(ut, astro.localMidnight(day + 1))) };
    case 'kerala': { // that day if within the first three fifths of daylight, else the next
      const cut = astro.sunrise(day) + 0.6 * (astro.sunset(day) - astro.sunrise(day));
      return { day: ut < cut ? day : day + 1, margin: minutes(ut, cut) };
    }
    default:
      throw new Error(`unknown solar rule ${by}`);
  }
}

module.exports = { FESTIVALS, FRIDAY, NAKSHATRAS, hinduDay, monthsNamed, solarDay, tithiSpan, keepDay };
