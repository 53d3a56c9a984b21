// SPDX-License-Identifier: CC-BY-SA-3.0
// The holidays asked for by their name alone ("easter 2027"), in English, as
// date-holidays names them (licence in resources/licences/holidays.txt),
// between bars: "|New Year's Day|Epiphany|...|".
// Made by scripts/holidays/make.mjs from date-holidays 3.37.0, @hnw/date-tibetan 1.0.2, astronomia 4.3.0, caldate 2.1.0, date-bengali-revised 2.1.0, date-chinese 2.2.0, date-easter 1.1.0, date-holidays-parser 3.7.0, deepmerge 4.3.1, jalaali-js 2.0.1; do not edit.
Calc.holidayNames = function () {
var text = /*text*/'|New Year\'s Day|Epiphany|Candlemas|Valentine\'s Day|International Women\'s Day|Saint Joseph|April Fools\' Day|Labour Day|Europe Day|Saints Peter and Paul|Assumption|All Saints\' Day|All Souls\' Day|World Animal Day|Saint Martin|Saint Nicholas|Saint Ambrose|Immaculate Conception|Christmas Eve|Christmas Day|Boxing Day|New Year\'s Eve|Shrove Monday|Shrove Tuesday|Ash Wednesday|Palm Sunday|Maundy Thursday|Good Friday|Easter Saturday|Easter Sunday|Easter Monday|Ascension Day|Pentecost|Whit Monday|Corpus Christi|Orthodox New Year|Orthodox Christmas Eve|Orthodox Christmas|Orthodox Good Friday|Orthodox Easter|Orthodox Easter Monday|Islamic New Year|Day of Ashura|Birthday of Muhammad (Mawlid)|Laylat al-Mi\'raj|Laylat al-Bara\'at|First day of Ramadan|Day of Nuzul Al-Quran|Lailat al-Qadr|Laylat al-Qadr|End of Ramadan (Eid al-Fitr)|Arafat Day|Feast of the Sacrifice (Eid al-Adha)|Pesach|Rosh Hashanah|Yom Kippur|';
Calc.holidayNames = function () { return text; };
return text;
};
