// SPDX-License-Identifier: MIT
// Money: currency codes, signs and names, the rates in use, and how amounts
// are shown ("1,250.00 EUR", "0.5 BTC").
//
// Rates are units of a currency per 1 USD. They come from the engine's
// payload ({base, date, rates, wide: {rates}, crypto: {base, date, rates}})
// and, for codes it lacks or before it arrives, from the built-in rates
// (35-rates-fallback.js). Where sources disagree on a code the newer date
// wins; on the same date the payload's own "rates" win, then crypto, then
// wide, then the built-in ones. Only finite positive numbers are taken;
// nothing in a payload is ever run.
(function (Calc) {
  "use strict";

  // The thirteen signs the engine knows, and a few more.
  var SIGNS = Calc.table({
    "$": "USD", "€": "EUR", "£": "GBP", "¥": "JPY", "₹": "INR", "₩": "KRW", "₽": "RUB", "₪": "ILS",
    "₫": "VND", "₦": "NGN", "฿": "THB", "₴": "UAH", "₱": "PHP", "₺": "TRY", "₿": "BTC", "₸": "KZT",
    "₾": "GEL", "₼": "AZN", "₡": "CRC", "₲": "PYG", "₵": "GHS", "₭": "LAK"
  });
  // Letters written just before "$" or "¥": "US$5", "CN¥20".
  var SIGN_PREFIXES = Calc.table({
    "US$": "USD", "C$": "CAD", "CA$": "CAD", "A$": "AUD", "AU$": "AUD", "NZ$": "NZD", "HK$": "HKD",
    "S$": "SGD", "SG$": "SGD", "R$": "BRL", "MX$": "MXN", "NT$": "TWD", "CN¥": "CNY", "JP¥": "JPY"
  });
  // Signs written as letters, read in this letter case only.
  var SIGN_WORDS = Calc.table({ "zł": "PLN", "Kč": "CZK", "Rs": "INR", "Rp": "IDR", "RM": "MYR" });

  // The crypto-currencies the engine fetches; their lowercase codes read too.
  // Codes that are everyday words, read as money only in capitals.
  var ENGLISH = { ALL: true, TOP: true, MAD: true, PEN: true, BOB: true, GEL: true, SOS: true, MOP: true, BAM: true, EEK: true };
  var METALS = { XAU: true, XAG: true, XPT: true, XPD: true };
  var MAIN_CRYPTO = ["BTC", "ETH", "USDT", "USDC", "SOL", "BNB", "XRP", "ADA", "DOGE", "LTC", "DOT", "AVAX",
    "MATIC", "BCH", "XLM", "XMR", "TRX", "LINK", "SHIB"];

  // Everyday names, a currency a line: its code, then each name followed
  // by "|". "pound" alone is the weight; money is "pounds sterling"
  // or "£". "franc" is the Swiss franc, "krone" the Norwegian one, "peso"
  // the Mexican one, "¥" the yen.
  var EVERYDAY = `
USD|dollar|dollars|buck|bucks|us dollar|us dollars|american dollar|american dollars|
EUR|euro|euros|
GBP|sterling|quid|pound sterling|pounds sterling|british pound|british pounds|uk pound|uk pounds|
JPY|yen|japanese yen|
CHF|franc|francs|swiss franc|swiss francs|
CAD|canadian dollar|canadian dollars|
AUD|australian dollar|australian dollars|aussie dollar|aussie dollars|
NZD|new zealand dollar|new zealand dollars|kiwi dollar|kiwi dollars|
CNY|yuan|rmb|renminbi|chinese yuan|
HKD|hong kong dollar|hong kong dollars|
SGD|singapore dollar|singapore dollars|
INR|rupee|rupees|indian rupee|indian rupees|
KRW|won|korean won|south korean won|
SEK|krona|kronor|swedish krona|swedish kronor|
NOK|krone|kroner|norwegian krone|norwegian kroner|
DKK|danish krone|danish kroner|
PLN|zloty|zlotys|złoty|złote|polish zloty|polish zlotys|
CZK|koruna|korunas|czech koruna|czech korunas|
HUF|forint|forints|hungarian forint|hungarian forints|
TRY|lira|liras|turkish lira|turkish liras|
RUB|ruble|rubles|rouble|roubles|russian ruble|russian rubles|
ILS|shekel|shekels|sheqel|sheqels|nis|israeli shekel|israeli shekels|
BRL|real|reais|brazilian real|brazilian reais|
MXN|peso|pesos|mexican peso|mexican pesos|
ZAR|rand|rands|south african rand|
THB|baht|thai baht|
PHP|philippine peso|philippine pesos|
VND|dong|vietnamese dong|
NGN|naira|nigerian naira|
UAH|hryvnia|hryvnias|ukrainian hryvnia|
AED|dirham|dirhams|uae dirham|uae dirhams|
SAR|riyal|riyals|saudi riyal|saudi riyals|
MYR|ringgit|malaysian ringgit|
IDR|rupiah|indonesian rupiah|
TWD|new taiwan dollar|new taiwan dollars|taiwan dollar|taiwan dollars|
BTC|bitcoin|bitcoins|xbt|
ETH|ether|ethereum|
SOL|solana|
LTC|litecoin|litecoins|
XRP|ripple|
DOGE|dogecoin|dogecoins|
USDT|tether|
USDC|usd coin|
ADA|cardano|
DOT|polkadot|
XMR|monero|
LINK|chainlink|
SHIB|shiba inu|
BCH|bitcoin cash|
`;

  // ---- the built-in rates and names (35-rates-fallback.js)
  //
  // Both are JSON texts. A question looks up the few codes and names it
  // uses in the text, so that it doesn't pay for parsing and sorting all of
  // them; the names are made all at once only for a word that the text of
  // the built-in names holds.

  // Read on first use: they load after this file.
  var fb = null;
  function builtIn() {
    if (!fb) {
      var x = Calc.fallbackRates || {};
      // The tables are JSON texts, the code lists texts of codes between
      // spaces (" BTC ETH ").
      fb = { date: isDate(x.date) ? x.date : "", rates: textOr(x.rates, "{}"), names: textOr(x.names, "{}"),
        fine: textOr(x.fine, " "), current: textOr(x.current, " ") };
    }
    return fb;
  }

  function textOr(x, none) { return typeof x === "string" ? x : none; }

  function isListed(list, code) {
    return code.indexOf(" ") < 0 && list.indexOf(" " + code + " ") >= 0;
  }

  var NUMBER = /^-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?$/;
  var VALUE = /[^,}]*/y;

  // The built-in rate of a code as the JSON text has it (not necessarily
  // a usable one); undefined when the text has no such code.
  function builtInRate(code) {
    var rates = builtIn().rates;
    var key = "\"" + code + "\":";
    var at = rates.indexOf(key);
    if (at < 0) return undefined;
    VALUE.lastIndex = at + key.length;
    var raw = VALUE.exec(rates)[0];
    return NUMBER.test(raw) ? Number(raw) : null;
  }

  function isDate(x) {
    return typeof x === "string" && /^\d{4}-\d{2}-\d{2}$/.test(x);
  }

  function isRate(x) {
    return typeof x === "number" && isFinite(x) && x > 0;
  }

  // ---- names

  // Names past the everyday ones, and the most words of a name starting
  // with a word: 31-money-names.js, which the joined script holds as
  // Calc.moneyNameParts, run on first need. A question about a unit, a
  // currency code or an everyday name needs none of it.
  var more = null;
  function moreNames() {
    if (!more) {
      if (!Calc.moneyNames) Calc.moneyNameParts();
      more = Calc.moneyNames({ everyday: EVERYDAY, builtIn: builtIn, builtInRate: builtInRate, isRate: isRate,
        isListed: isListed, mainCrypto: MAIN_CRYPTO, odd: ODD });
    }
    return more;
  }

  // Characters no name holds, which would upset finding one in these texts.
  var ODD = /[|\n"\\]/;

  // The code of the name lo (lowercase), or null. Everyday names win over
  // built-in ones, which are looked for only where their text holds the
  // word. Until every name is made, as a sheet asks about the same words
  // on every line, what the searches found is kept.
  var codes = Object.create(null);
  function nameCode(lo) {
    if (!more || !more.made()) {
      if (lo in codes) return codes[lo];
      if (ODD.test(lo)) return (codes[lo] = null);
      var at = EVERYDAY.indexOf("|" + lo + "|");
      if (at >= 0) {
        var line = EVERYDAY.lastIndexOf("\n", at) + 1;
        return (codes[lo] = EVERYDAY.slice(line, EVERYDAY.indexOf("|", line)));
      }
      if (!moreNames().mayBeBuiltIn(lo)) return (codes[lo] = null);
    }
    return moreNames().code(lo);
  }

  // How many words the longest name starting with the word lo has.
  function phraseLength(lo) {
    return moreNames().phraseLength(lo);
  }

  // ---- the rates in use
  //
  // A code's rate is worked out on its first use, from every source that
  // prices it.

  // Worked out so far: code -> {r: units per USD, date, src, shown} or
  // null, and code -> shown with up to 8 decimals. The payload's rates
  // objects as sources [{rates, base, date, shown, src}], and the one of
  // them from crypto exchanges.
  var table = null;
  var fine = null;
  var sources = null;
  var cryptoSource = null;
  var payload = null;
  var version = 0;
  var CODE = /^[A-Z0-9]{2,10}$/;

  // The valid pairs of a rates object as code -> rate, rebased to USD when
  // it names another base that it also prices. Where two keys give one
  // code, the later one counts.
  function pairs(rates, baseCode) {
    var out = Object.create(null);
    if (!rates || typeof rates !== "object" || Array.isArray(rates)) return out;
    var scale = 1;
    if (typeof baseCode === "string" && baseCode.toUpperCase() !== "USD") {
      var usd = rates.USD;
      if (!isRate(usd)) return out;
      scale = 1 / usd;
    }
    var keys = Object.keys(rates);
    for (var i = 0; i < keys.length; i++) {
      var code = keys[i].toUpperCase();
      var r = rates[keys[i]];
      if (!CODE.test(code) || !isRate(r)) continue;
      r *= scale;
      if (isRate(r)) out[code] = r;
    }
    return out;
  }

  var RANK = { fallback: 0, wide: 1, crypto: 2, rates: 3 };

  // Where sources disagree the newer date wins, then the higher rank.
  function newer(old, date, src) {
    return !old || !(old.date > date || (old.date === date && RANK[old.src] > RANK[src]));
  }

  function begin() {
    table = Object.create(null);
    fine = Object.create(null);
    sources = [];
    cryptoSource = null;
    var p = payload;
    if (!p) return;
    // A payload without a date still came after the built-in rates, but
    // answers must not name the built-in date for it.
    var day = isDate(p.date) ? p.date : builtIn().date;
    var shown = isDate(p.date) ? p.date : "";
    function add(part, base, src) {
      if (!part || typeof part !== "object") return null;
      var dated = isDate(part.date);
      var s = { rates: part.rates, base: base, src: src, date: dated ? part.date : day, shown: dated ? part.date : shown };
      sources.push(s);
      return s;
    }
    add(p.wide, p.wide && p.wide.base || p.base, "wide");
    cryptoSource = add(p.crypto, p.crypto && p.crypto.base, "crypto");
    add(p, p.base, "rates");
  }

  function rateIn(source, code) {
    if (!source.pairs) source.pairs = pairs(source.rates, source.base);
    return source.pairs[code];
  }

  function entry(code) {
    if (!table) begin();
    if (code in table) return table[code];
    var e = null;
    if (CODE.test(code)) {
      var fbDate = builtIn().date;
      var r = builtInRate(code);
      if (isRate(r)) e = { r: r, date: fbDate, src: "fallback", shown: fbDate };
      for (var i = 0; i < sources.length; i++) {
        var s = sources[i];
        r = rateIn(s, code);
        if (r !== undefined && newer(e, s.date, s.src)) e = { r: r, date: s.date, src: s.src, shown: s.shown };
      }
      if (code === "USD") e = e ? { r: 1, date: e.date, src: e.src, shown: e.shown } : { r: 1, date: fbDate, src: "fallback", shown: fbDate };
    }
    table[code] = e;
    return e;
  }

  function rate(code) {
    var e = entry(code);
    return e ? e.r : null;
  }

  // US dollars per unit of the currency; NaN when there is no rate.
  function factor(code) {
    var e = entry(code);
    return e && e.r ? 1 / e.r : NaN;
  }

  // The built-in list's crypto-currencies, the ones the engine fetches,
  // and those only the payload's crypto rates price.
  function isFine(code) {
    if (!table) begin();
    if (code in fine) return fine[code];
    var yes = isListed(builtIn().fine, code) || MAIN_CRYPTO.indexOf(code) >= 0;
    if (!yes && cryptoSource) {
      var fiat = payload.rates && typeof payload.rates === "object" ? payload.rates : {};
      yes = rateIn(cryptoSource, code) !== undefined && !(code in fiat) && builtInRate(code) === undefined;
    }
    fine[code] = yes;
    return yes;
  }

  // The code of a word in lowercase: three-letter national currencies,
  // metals and the main crypto-currencies, which read even before their
  // rates arrive, so that converting them says which rate is missing;
  // other tokens only in capitals ("FLOW", "ONE").
  function lowerCode(lo) {
    if (!/^[a-z0-9]{2,10}$/.test(lo)) return null;
    var code = lo.toUpperCase();
    if (MAIN_CRYPTO.indexOf(code) >= 0) return code;
    if (ENGLISH[code] || !entry(code)) return null;
    return (code.length === 3 && !isFine(code)) || METALS[code] ? code : null;
  }

  // ---- reading

  // A word that names a currency as written (codes in capitals, the letter
  // signs), or in lowercase (lowercase codes, names); null otherwise.
  function codeOf(word) {
    // A sheet asks about the same words on every line.
    if (codesOf.version !== version) codesOf = { version: version, count: 0, codes: Object.create(null) };
    var code = codesOf.codes[word];
    if (code !== undefined) return code;
    code = readCode(word);
    if (codesOf.count < 10000) {
      codesOf.codes[word] = code;
      codesOf.count++;
    }
    return code;
  }
  var codesOf = { version: -1 };

  function readCode(word) {
    if (word in SIGN_WORDS) return SIGN_WORDS[word];
    var lo = word.toLowerCase();
    var code = lowerCode(lo);
    if (/^[A-Z0-9]+$/.test(word) && (code || entry(word))) return word;
    return code || nameCode(lo);
  }

  // Crypto codes that are everyday words or names in lowercase.
  var WORDLIKE = { SOL: true, ADA: true, DOT: true, LINK: true };

  // A currency written before its number ("EUR 500", "usd 20", "Rs 200"):
  // codes and letter signs only, as names there are mostly prose
  // ("won 5 games", "real 5").
  function codeBefore(word) {
    var code = codeOf(word);
    if (!code || word in SIGN_WORDS || word === code) return code;
    var lo = word.toLowerCase();
    return lowerCode(lo) === code && !WORDLIKE[code] ? code : null;
  }

  function isWordRead(lo) {
    return lo === "zł" || lo === "kč" || lo === "rs" || lo === "rp" || lo === "rm" || !!lowerCode(lo) ||
      (lo.indexOf(" ") < 0 && nameCode(lo) !== null);
  }

  // ---- showing

  // Rounded to cents as the amount is written, half away from zero: $1.005
  // is 1.01 although the nearest binary number is a little below 1.005.
  // A product is cleaned to the 15 digits a double knows first: 35% of
  // $1.50 is 0.5249999999999999 in binary, and 0.53 as people reckon it.
  function cents(value) {
    var a = Math.abs(value);
    var written = String(a);
    if (written.length > 16 && a < 4503599627370496) written = String(Number(a.toPrecision(15)));
    if (/e/.test(written)) return value;
    var r = Math.round(Number(written + "e2")) / 100;
    return value < 0 ? -r : r;
  }

  function format(value, code) {
    var text;
    if (isFine(code)) text = Calc.formatFine(value, 8);
    else if (value !== 0 && Math.abs(value) < 0.005) text = Calc.format(value);
    else text = Calc.formatFixed(cents(value), 2);
    return text === null ? null : text + " " + code;
  }

  // "rates of 2026-09-29" for the codes a conversion used.
  function note(codes) {
    var seen = Object.create(null);
    var parts = [];
    for (var i = 0; i < codes.length; i++) {
      var e = codes[i] === "USD" ? null : entry(codes[i]);
      if (!e) continue;
      var text = "rates of " + (e.shown || "an unknown date") + (e.src === "fallback" ? " (built in)" : "");
      if (!seen[text]) { seen[text] = true; parts.push(text); }
    }
    if (!parts.length) {
      var usd = entry("USD");
      parts.push("rates of " + (usd.shown || "an unknown date") + (usd.src === "fallback" ? " (built in)" : ""));
    }
    return parts.join(", ");
  }

  // "1 USD = 0.9 EUR"
  function exchange(from, to) {
    var a = rate(from), b = rate(to);
    if (!a || !b) return "";
    return "1 " + from + " = " + Calc.formatFine(b / a, 6) + " " + to;
  }

  Calc.money = {
    signs: SIGNS,
    signPrefixes: SIGN_PREFIXES,
    factor: factor,
    rate: rate,
    date: function (code) { var e = entry(code); return e && e.shown ? e.shown : null; },
    codeOf: codeOf,
    codeBefore: codeBefore,
    phraseLength: phraseLength,
    isWordRead: isWordRead,
    isFine: isFine,
    format: format,
    note: note,
    exchange: exchange,
    setPayload: function (p) { payload = p && typeof p === "object" ? p : null; table = null; version++; },
    // Counts the changes of rates and names, so that what was learnt of
    // them elsewhere can be forgotten with them.
    version: function () { return version; },
    // Makes every name at once, as a word the texts leave in doubt does.
    makeNames: function () { moreNames().makeAll(); },
    // Forgets what first uses made: the rates worked out and the names.
    reset: function () {
      version++;
      table = null;
      more = null;
      codes = Object.create(null);
    }
  };
})(Calc);
