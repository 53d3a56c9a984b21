// SPDX-License-Identifier: MIT
// Makes the public holidays of the calculation script from the npm package
// date-holidays (its rules, date-holidays-parser, and its data), at the
// versions package-lock.json pins beside this file:
//
//   cd scripts/holidays && npm ci --ignore-scripts && node make.mjs
//
// It writes, from the repository's root:
//   resources/calc/75-holiday-library.js   the rules and the data, bundled
//                                          (a part the script runs on the
//                                          first question about holidays)
//   resources/calc/59-holiday-names.js     the names of the holidays that
//                                          are asked for by name alone
//   resources/licences/holidays.txt        the licences of what is bundled
//
// The data keeps every country's rules; it drops the rules of states and
// regions (but for the four nations of the United Kingdom, whose lists
// differ in a day each of them has), the notes, and every translation of a
// name but the English one (or, without it, the country's own language).
// moment-timezone, which the
// rules use to place a day in a zone, is replaced by zones.js, which asks
// the system's time-zone database.
import { build } from 'esbuild'
import fs from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { createRequire } from 'node:module'

const here = path.dirname(fileURLToPath(import.meta.url))
const root = path.resolve(here, '../..')
const require = createRequire(import.meta.url)
const modules = path.join(here, 'node_modules')

function packageOf(name) {
  return JSON.parse(fs.readFileSync(path.join(modules, name, 'package.json'), 'utf8'))
}

const library = packageOf('date-holidays')
const source = JSON.parse(fs.readFileSync(path.join(modules, 'date-holidays/data/holidays.json'), 'utf8'))

// ---- the data
function oneName(name, langs) {
  if (!name || typeof name !== 'object') return name
  if (name.en) return { en: name.en }
  for (const lang of langs || []) if (name[lang]) return { [lang]: name[lang] }
  const first = Object.keys(name)[0]
  return first === undefined ? name : { [first]: name[first] }
}

// The states kept, by country.
const keptStates = { GB: ['ENG', 'NIR', 'SCT', 'WLS'] }

function keptDays(days, langs) {
  const kept = {}
  for (const [rule, day] of Object.entries(days)) {
    if (!day || typeof day !== 'object') {
      kept[rule] = day
      continue
    }
    const copy = { ...day }
    delete copy.note
    if (copy.name) copy.name = oneName(copy.name, langs)
    kept[rule] = copy
  }
  return kept
}

const data = { version: source.version, license: source.license, holidays: {}, names: {} }
for (const [code, country] of Object.entries(source.holidays)) {
  const kept = {}
  for (const [key, value] of Object.entries(country)) {
    if (key === 'states' || key === 'regions') continue
    kept[key] = value
  }
  if (country.days) kept.days = keptDays(country.days, country.langs)
  for (const state of keptStates[code] || []) {
    const { name, days } = country.states[state]
    kept.states = kept.states || {}
    kept.states[state] = { name, days: keptDays(days, country.langs) }
  }
  data.holidays[code] = kept
}
for (const [key, entry] of Object.entries(source.names)) {
  data.names[key] = { ...entry, name: oneName(entry.name, []) }
}

// ---- the rules, bundled for the script engine
const entry = path.join(here, 'entry.js')
fs.writeFileSync(entry, "export { default as Holidays } from 'date-holidays-parser'\n")
let bundled
try {
  bundled = await build({
    entryPoints: [entry],
    bundle: true,
    minify: true,
    format: 'iife',
    globalName: 'HolidayRules',
    target: 'es2020',
    legalComments: 'none',
    charset: 'utf8',
    alias: { 'moment-timezone': path.join(here, 'zones.js') },
    write: false,
    metafile: true,
    absWorkingDir: here,
  })
} finally {
  fs.rmSync(entry)
}
const code = bundled.outputFiles[0].text.trim()

// The packages bundled, found from the files the bundle took.
const bundledPackages = new Set()
for (const input of Object.keys(bundled.metafile.inputs)) {
  const m = /node_modules\/((?:@[^/]+\/)?[^/]+)\//.exec(input)
  if (m) bundledPackages.add(m[1])
}
const packages = ['date-holidays', ...[...bundledPackages].sort()]

// ---- the names asked for alone: those of the shared names whose key is
// a rule that gives a day, as the bundle reads it
const { Holidays } = new Function(code + '\nreturn HolidayRules')()
const askable = []
const complain = console.error
console.error = () => {}
for (const [key, entry] of Object.entries(data.names)) {
  const name = entry.name && entry.name.en
  if (!name || name.includes('|')) continue
  const probe = { holidays: { XX: { days: { [key]: { name: { en: name } } } } }, names: {} }
  try {
    if (new Holidays(probe, 'XX').getHolidays(2030, 'en').length > 0) askable.push(name)
  } catch (e) {
    // a name that is no rule of its own ("substitutes")
  }
}
console.error = complain

// ---- the files
const versions = packages.map((name) => name + ' ' + packageOf(name).version).join(', ')
const made = 'Made by scripts/holidays/make.mjs from ' + versions + '; do not edit.'
const json = JSON.stringify(data).replace(/\\/g, '\\\\').replace(/'/g, "\\'").replace(/\u2028/g, '\\u2028').replace(/\u2029/g, '\\u2029')
if (code.split('\n').some((line) => /^\s*\/\//.test(line))) throw new Error('a line of the bundle starts like a comment')

fs.writeFileSync(path.join(root, 'resources/calc/75-holiday-library.js'),
  '// SPDX-License-Identifier: ISC AND MIT AND CC-BY-SA-3.0\n' +
  '// Public holidays: the rules of date-holidays-parser and the data of\n' +
  '// date-holidays (CC BY-SA 3.0; licences in resources/licences/holidays.txt).\n' +
  '// ' + made + '\n' +
  '(function (Calc) {\n' +
  "var data = JSON.parse('" + json + "');\n" +
  code + '\n' +
  'Calc.holidayLibrary = { Holidays: HolidayRules.Holidays, data: data, version: "' + library.version + '" };\n' +
  '})(Calc);\n')

// A text of the script that the host hands over on the first call, then
// kept (see ScriptTexts); apostrophes escaped for the quoted literal.
function keptText(name, text) {
  return 'Calc.' + name + " = function () {\nvar text = /*text*/'" + text.replace(/\\/g, '\\\\').replace(/'/g, "\\'") +
    "';\nCalc." + name + ' = function () { return text; };\nreturn text;\n};\n'
}
fs.writeFileSync(path.join(root, 'resources/calc/59-holiday-names.js'),
  '// SPDX-License-Identifier: CC-BY-SA-3.0\n' +
  '// The holidays asked for by their name alone ("easter 2027"), in English, as\n' +
  '// date-holidays names them (licence in resources/licences/holidays.txt),\n' +
  '// between bars: "|New Year\'s Day|Epiphany|...|".\n' +
  '// ' + made + '\n' +
  keptText('holidayNames', '|' + askable.join('|') + '|'))

let licences = 'The public holidays of reckonette\'s calculation script (resources/calc/75-holiday-library.js\n' +
  'and resources/calc/59-holiday-names.js) are made from these packages; their licences follow.\n' +
  'The holiday data of date-holidays is available under CC BY-SA 3.0, and so is the part of it\n' +
  'that reckonette carries (shortened: the rules of states and regions but the nations of the\n' +
  'United Kingdom, the notes and most translations of the names are left out).\n\n'
for (const name of packages) {
  const dir = path.join(modules, name)
  const file = fs.readdirSync(dir).find((f) => /^licen[cs]e/i.test(f))
  if (!file) throw new Error('no licence file in ' + name)
  const pkg = packageOf(name)
  const licence = String(pkg.license).startsWith('(') ? pkg.license : '(' + pkg.license + ')'
  licences += '=== ' + name + ' ' + pkg.version + ' ' + licence + '\n\n' +
    fs.readFileSync(path.join(dir, file), 'utf8').trim() + '\n\n'
}
fs.mkdirSync(path.join(root, 'resources/licences'), { recursive: true })
fs.writeFileSync(path.join(root, 'resources/licences/holidays.txt'), licences)

console.log(made)
console.log('askable names:', askable.length, '; bundle', code.length, 'bytes; data', json.length, 'bytes')
