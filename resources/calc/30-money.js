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
  // Signs that several currencies write, so a code after the amount says
  // which one: "$100 CAD", "¥500 CNY", "£20 EGP".
  var SHARED_SIGNS = Calc.table({
    "$": "USD CAD AUD NZD HKD SGD MXN TWD ARS CLP COP CUP DOP FJD JMD LRD NAD SBD SRD TTD XCD BSD BBD BZD BMD KYD GYD BND UYU",
    "¥": "JPY CNY",
    "£": "GBP EGP GIP FKP SHP SSP LBP SYP"
  });
  // Signs written as letters, read in this letter case only.
  var SIGN_WORDS = Calc.table({ "zł": "PLN", "Kč": "CZK", "Rs": "INR", "Rp": "IDR", "RM": "MYR" });

  // The crypto-currencies the engine fetches; their lowercase codes read too.
  // Codes that are everyday words, read as money only in capitals.
  var ENGLISH = { ALL: true, TOP: true, MAD: true, PEN: true, BOB: true, GEL: true, SOS: true, MOP: true, BAM: true, EEK: true };
  var METALS = { XAU: true, XAG: true, XPT: true, XPD: true };
  var MAIN_CRYPTO = ["BTC", "ETH", "USDT", "USDC", "SOL", "BNB", "XRP", "ADA", "DOGE", "LTC", "DOT", "AVAX",
    "MATIC", "BCH", "XLM", "XMR", "TRX", "LINK", "SHIB"];

  // Everyday names. "pound" alone is the weight; money is "pounds sterling"
  // or "£". "franc" is the Swiss franc, "krone" the Norwegian one, "peso"
  // the Mexican one, "¥" the yen.
  var NAMES = Calc.table({
    USD: "dollar dollars buck bucks|us dollar|us dollars|american dollar|american dollars",
    EUR: "euro euros",
    GBP: "sterling quid|pound sterling|pounds sterling|british pound|british pounds|uk pound|uk pounds",
    JPY: "yen|japanese yen",
    CHF: "franc francs|swiss franc|swiss francs",
    CAD: "|canadian dollar|canadian dollars",
    AUD: "|australian dollar|australian dollars|aussie dollar|aussie dollars",
    NZD: "|new zealand dollar|new zealand dollars|kiwi dollar|kiwi dollars",
    CNY: "yuan rmb renminbi|chinese yuan",
    HKD: "|hong kong dollar|hong kong dollars",
    SGD: "|singapore dollar|singapore dollars",
    INR: "rupee rupees|indian rupee|indian rupees",
    KRW: "won|korean won|south korean won",
    SEK: "krona kronor|swedish krona|swedish kronor",
    NOK: "krone kroner|norwegian krone|norwegian kroner",
    DKK: "|danish krone|danish kroner",
    PLN: "zloty zlotys złoty złote|polish zloty|polish zlotys",
    CZK: "koruna korunas|czech koruna|czech korunas",
    HUF: "forint forints|hungarian forint|hungarian forints",
    TRY: "lira liras|turkish lira|turkish liras",
    RUB: "ruble rubles rouble roubles|russian ruble|russian rubles",
    ILS: "shekel shekels sheqel sheqels nis|israeli shekel|israeli shekels",
    BRL: "real reais|brazilian real|brazilian reais",
    MXN: "peso pesos|mexican peso|mexican pesos",
    ZAR: "rand rands|south african rand",
    THB: "baht|thai baht",
    PHP: "|philippine peso|philippine pesos",
    VND: "dong|vietnamese dong",
    NGN: "naira|nigerian naira",
    UAH: "hryvnia hryvnias|ukrainian hryvnia",
    AED: "dirham dirhams|uae dirham|uae dirhams",
    SAR: "riyal riyals|saudi riyal|saudi riyals",
    MYR: "ringgit|malaysian ringgit",
    IDR: "rupiah|indonesian rupiah",
    TWD: "|new taiwan dollar|new taiwan dollars|taiwan dollar|taiwan dollars",
    BTC: "bitcoin bitcoins xbt",
    ETH: "ether ethereum",
    SOL: "solana",
    LTC: "litecoin litecoins",
    XRP: "ripple",
    DOGE: "dogecoin dogecoins",
    USDT: "tether",
    USDC: "|usd coin",
    ADA: "cardano",
    DOT: "polkadot",
    XMR: "monero",
    LINK: "chainlink",
    SHIB: "|shiba inu",
    BCH: "|bitcoin cash"
  });

  var names = Object.create(null);       // lowercase name -> code
  var phrases = Object.create(null);     // first word -> longest name in words
  var nameWords = Object.create(null);   // single-word names

  function addName(name, code) {
    var lo = name.toLowerCase();
    if (lo in names) return;
    names[lo] = code;
    var ws = lo.split(" ");
    if (ws.length > 1) {
      if (!(ws[0] in phrases) || phrases[ws[0]] < ws.length) phrases[ws[0]] = ws.length;
    } else {
      nameWords[lo] = true;
    }
  }

  // ---- the rates in use

  var table = null;          // code -> {r: units per USD, date, src}
  var lowerCodes = null;     // lowercase code -> code, for codes read in any case
  var fine = null;           // codes shown with up to 8 decimals
  var payload = null;

  function isDate(x) {
    return typeof x === "string" && /^\d{4}-\d{2}-\d{2}$/.test(x);
  }

  function isRate(x) {
    return typeof x === "number" && isFinite(x) && x > 0;
  }

  // The valid pairs of a rates object, rebased to USD when it names another
  // base that it also prices.
  function pairs(rates, baseCode) {
    var out = [];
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
      if (!/^[A-Z0-9]{2,10}$/.test(code) || !isRate(r)) continue;
      r *= scale;
      if (isRate(r)) out.push([code, r]);
    }
    return out;
  }

  var RANK = { fallback: 0, wide: 1, crypto: 2, rates: 3 };

  // The built-in rates (35-rates-fallback.js), their two big tables parsed
  // from JSON text on the first question that needs money.
  var builtIn = null;
  function fallback() {
    if (builtIn) return builtIn;
    var fb = Calc.fallbackRates || {};
    builtIn = {
      date: isDate(fb.date) ? fb.date : "",
      rates: parsedTable(fb.rates),
      names: parsedTable(fb.names),
      fine: Array.isArray(fb.fine) ? fb.fine : [],
      current: Array.isArray(fb.current) ? fb.current : []
    };
    return builtIn;
  }

  function parsedTable(x) {
    var t = typeof x === "string" ? JSON.parse(x) : x;
    return t && typeof t === "object" ? t : {};
  }

  // `shown` is the date that answers name, when it differs from the one
  // that ranks the rates.
  function put(code, r, date, src, shown) {
    var old = table[code];
    if (old && (old.date > date || (old.date === date && RANK[old.src] > RANK[src]))) return;
    table[code] = { r: r, date: date, src: src, shown: shown === undefined ? date : shown };
  }

  function build() {
    table = Object.create(null);
    lowerCodes = Object.create(null);
    fine = Object.create(null);
    var fb = fallback();
    var fbDate = fb.date;
    pairs(fb.rates, "USD").forEach(function (p) { put(p[0], p[1], fbDate, "fallback"); });
    fb.fine.forEach(function (c) { fine[c] = true; });
    MAIN_CRYPTO.forEach(function (c) { fine[c] = true; });

    if (payload && typeof payload === "object") {
      // A payload without a date still came after the built-in rates, but
      // answers must not name the built-in date for it.
      var day = isDate(payload.date) ? payload.date : fbDate;
      var dayShown = isDate(payload.date) ? payload.date : "";
      var wide = payload.wide && typeof payload.wide === "object" ? payload.wide : null;
      if (wide) {
        var wideDay = isDate(wide.date) ? wide.date : day;
        var wideShown = isDate(wide.date) ? wide.date : dayShown;
        pairs(wide.rates, wide.base || payload.base).forEach(function (p) { put(p[0], p[1], wideDay, "wide", wideShown); });
      }
      var crypto = payload.crypto && typeof payload.crypto === "object" ? payload.crypto : null;
      if (crypto) {
        var cryptoDay = isDate(crypto.date) ? crypto.date : day;
        var cryptoShown = isDate(crypto.date) ? crypto.date : dayShown;
        var fiat = payload.rates && typeof payload.rates === "object" ? payload.rates : {};
        pairs(crypto.rates, crypto.base).forEach(function (p) {
          put(p[0], p[1], cryptoDay, "crypto", cryptoShown);
          if (!(p[0] in fiat) && !Calc.hasOwn(fb.rates, p[0])) fine[p[0]] = true;
        });
      }
      pairs(payload.rates, payload.base).forEach(function (p) { put(p[0], p[1], day, "rates", dayShown); });
    }
    var usd = table.USD;
    table.USD = usd ? { r: 1, date: usd.date, src: usd.src, shown: usd.shown } : { r: 1, date: fbDate, src: "fallback", shown: fbDate };

    // The crypto-currencies the engine fetches read even before their rates
    // arrive, so that converting them says which rate is missing.
    MAIN_CRYPTO.forEach(function (c) { lowerCodes[c.toLowerCase()] = c; });
    for (var code in table) {
      if (ENGLISH[code]) continue;
      // Lowercase codes: three-letter national currencies and the main
      // crypto-currencies; other tokens only in capitals ("FLOW", "ONE").
      if ((code.length === 3 && !fine[code]) || MAIN_CRYPTO.indexOf(code) >= 0 || METALS[code]) lowerCodes[code.toLowerCase()] = code;
    }
  }

  // The names, made on the first question that looks one up: the everyday
  // ones above, then those of the national currencies the built-in rates
  // price ("bahraini dinars"). They depend on these lists alone, never on
  // the rates in use, so that a name reads the same on the first line as
  // after any other.
  var named = false;
  function makeNames() {
    named = true;
    makeEverydayNames();
    var fb = fallback();
    var crypto = Object.create(null);
    fb.fine.concat(MAIN_CRYPTO).forEach(function (c) { crypto[c] = true; });
    var order = fb.current.concat(Object.keys(fb.names));
    for (var k = 0; k < order.length; k++) {
      var c = order[k];
      var n = Calc.hasOwn(fb.names, c) ? fb.names[c] : null;
      if (typeof n !== "string" || crypto[c] || !Calc.hasOwn(fb.rates, c) || !isRate(fb.rates[c]) || / or |\(/.test(n)) continue;
      var lo = n.toLowerCase();
      addName(lo, c);
      if (!/s$/.test(lo)) addName(lo + "s", c);
    }
  }

  // The everyday names come first, so that they win over built-in ones.
  var everyday = false;
  function makeEverydayNames() {
    if (everyday) return;
    everyday = true;
    for (var code in NAMES) {
      var groups = NAMES[code].split("|");
      var singles = groups[0] ? groups[0].split(" ") : [];
      for (var i = 0; i < singles.length; i++) addName(singles[i], code);
      for (var j = 1; j < groups.length; j++) addName(groups[j], code);
    }
  }

  // How many words the longest name starting with the word lo has. Every
  // unit word is asked this, so the built-in names are made only when one
  // of them may start with lo: their JSON text then holds ':"lo ' (a name
  // is a value, and its first word is what makeNames splits off).
  var namesText = null;
  function phraseLength(lo) {
    if (!named) {
      makeEverydayNames();
      if (namesText === null) {
        var raw = Calc.fallbackRates && Calc.fallbackRates.names;
        namesText = typeof raw === "string" ? raw.toLowerCase() : "";
      }
      if (!namesText || namesText.indexOf(':"' + lo + " ") >= 0) makeNames();
    }
    return phrases[lo] || 1;
  }

  function ensure() {
    if (!table) build();
    return table;
  }

  function rate(code) {
    var e = ensure()[code];
    return e ? e.r : null;
  }

  // US dollars per unit of the currency; NaN when there is no rate.
  function factor(code) {
    var r = rate(code);
    return r ? 1 / r : NaN;
  }

  // ---- reading

  // A word that names a currency as written (codes in capitals, the letter
  // signs), or in lowercase (lowercase codes, names); null otherwise.
  function codeOf(word) {
    ensure();
    if (!named) makeNames();
    if (word in SIGN_WORDS) return SIGN_WORDS[word];
    if ((word in table || word.toLowerCase() in lowerCodes) && /^[A-Z0-9]+$/.test(word)) return word;
    var lo = word.toLowerCase();
    if (lo in lowerCodes) return lowerCodes[lo];
    if (lo in names) return names[lo];
    return null;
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
    return lo in lowerCodes && lowerCodes[lo] === code && !WORDLIKE[code] ? code : null;
  }

  function isWordRead(lo) {
    ensure();
    if (!named) makeNames();
    return lo in lowerCodes || lo in nameWords || lo === "zł" || lo === "kč" || lo === "rs" || lo === "rp" || lo === "rm";
  }

  // ---- showing

  function isFine(code) {
    ensure();
    return !!fine[code];
  }

  // Rounded to cents as the amount is written, half away from zero: $1.005
  // is 1.01 although the nearest binary number is a little below 1.005.
  function cents(value) {
    var written = String(Math.abs(value));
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
    ensure();
    var seen = Object.create(null);
    var parts = [];
    for (var i = 0; i < codes.length; i++) {
      var e = table[codes[i]];
      if (!e || codes[i] === "USD") continue;
      var text = "rates of " + (e.shown || "an unknown date") + (e.src === "fallback" ? " (built in)" : "");
      if (!seen[text]) { seen[text] = true; parts.push(text); }
    }
    if (!parts.length) {
      var usd = table.USD;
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

  // Whether an amount written with `sign` (read as `signCode`) may be
  // followed by the code `named`: its own code, or one that shares the sign.
  function writtenWith(sign, signCode, named) {
    if (named === signCode) return true;
    var shared = SHARED_SIGNS[sign];
    return !!shared && (" " + shared + " ").indexOf(" " + named + " ") >= 0;
  }

  Calc.money = {
    signs: SIGNS,
    signPrefixes: SIGN_PREFIXES,
    factor: factor,
    rate: rate,
    date: function (code) { var e = ensure()[code]; return e && e.shown ? e.shown : null; },
    codeOf: codeOf,
    codeBefore: codeBefore,
    phraseLength: phraseLength,
    isWordRead: isWordRead,
    isFine: isFine,
    format: format,
    note: note,
    exchange: exchange,
    writtenWith: writtenWith,
    setPayload: function (p) { payload = p && typeof p === "object" ? p : null; table = null; },
    reset: function () { table = null; }
  };
})(Calc);
