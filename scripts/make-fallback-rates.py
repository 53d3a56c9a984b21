#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes resources/calc/35-rates-fallback.js, the calculation script's
built-in currency rates, from a dated rates snapshot (units of each currency
per 1 USD, with names) and the country-to-currency table.

Usage: make-fallback-rates.py RATES.json COUNTRY-CURRENCY.json OUT.js
"""
import json
import sys

# Currencies that are not crypto-currencies although no country lists them:
# retired national currencies, offshore and special units.
OTHER_FIAT = set("""ATS AZM BEF BYR CNH CUC CYP CZK DEM EEK ESP FIM FRF GGP GHC GRD IEP IMP
ITL JEP KPW LAK LTL LUF LVL MGF MRO MTL MXV MZM NLG PTE ROL SDD SHP SIT SKK SLE SPL SRG STD
SVC SZL TMM TRL TVD TZS VAL VEB VED VES XCG XDR ZMK ZWD ZWG""".split())
# Precious metals: priced per ounce, so they need more decimals than money.
METALS = {"XAU", "XAG", "XPT", "XPD"}


def main(rates_path, countries_path, out_path):
    with open(rates_path, encoding="utf-8") as f:
        snapshot = json.load(f)
    with open(countries_path, encoding="utf-8") as f:
        countries = json.load(f)
    fiat = {c["currency"] for c in countries.values() if c.get("currency")} | OTHER_FIAT
    rates = {}
    for code, rate in sorted(snapshot["rates"].items()):
        if isinstance(rate, (int, float)) and rate > 0 and code.isalnum() and code.isupper():
            rates[code] = rate
    names = {code: name for code, name in sorted(snapshot.get("names", {}).items()) if code in rates and name}
    fine = sorted(code for code in rates if code not in fiat or code in METALS)
    # Current codes first, so that a name shared by an old and a new code
    # ("Belarusian Ruble") reads as the current one.
    current = sorted(code for code in rates if code in fiat and code not in OTHER_FIAT)

    def dump(value):
        return json.dumps(value, ensure_ascii=False, separators=(",", ":"))

    # The two big tables are JSON text that the script parses on its first
    # question about money: the script engine reads a string far faster
    # than the same object written as code, and most starts never need them.
    def parsed(value):
        text = dump(value).replace("\\", "\\\\").replace("'", "\\'")
        return "'" + text + "'"

    # The code lists as texts of codes between spaces: read at every start,
    # a list of strings written as code costs the script engine far more.
    def listed(codes):
        return "' " + " ".join(codes) + " '"

    lines = [
        "// SPDX-License-Identifier: MIT",
        "// Built-in currency rates: used until the engine hands over its rates,",
        "// and for codes that its rates lack. Generated, do not edit: run",
        "//   scripts/make-fallback-rates.py rates-2026-09-29.json country-currency.json \\",
        "//     resources/calc/35-rates-fallback.js",
        "// on the project's snapshot of public daily reference rates (units per",
        "// 1 USD, public domain) and its country-to-currency table.",
        "Calc.fallbackRates = {",
        "  date: " + dump(snapshot["date"]) + ",",
        "  rates: " + parsed(rates) + ",",
        "  names: " + parsed(names) + ",",
        "  // Crypto-currencies and metals: shown with up to 8 decimals.",
        "  fine: " + listed(fine) + ",",
        "  // National currencies in use, whose names win over retired ones.",
        "  current: " + listed(current),
        "};",
        "",
    ]
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
