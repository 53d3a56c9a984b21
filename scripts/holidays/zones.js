// SPDX-License-Identifier: MIT
// Stands in for moment-timezone in the bundled holiday rules: the few calls
// they make (an instant's wall clock in a zone or at a fixed offset, and a
// zone's wall-clock time as an instant), answered from the system's
// time-zone database through the calculation script's native zoneAt,
// instead of bundling a copy of the database that would age.
const FIXED = /^([+-])(\d{2}):(\d{2})$/
const WALL = /^(-?\d+)-(\d+)-(\d+)(?:[ T](\d+):(\d+)(?::(\d+))?)?/

// Seconds east of UTC of `zone` ("Europe/Warsaw" or "+09:00") at `ms`;
// 0 for a zone the database does not know.
function offsetAt(zone, ms) {
  const fixed = FIXED.exec(zone)
  if (fixed) return (fixed[1] === '-' ? -1 : 1) * (Number(fixed[2]) * 3600 + Number(fixed[3]) * 60)
  const info = typeof globalThis.zoneAt === 'function' ? globalThis.zoneAt(zone, ms) : null
  return info ? info.offset : 0
}

function two(n) {
  return (n < 10 ? '0' : '') + n
}

// An instant as the clocks of a zone show it.
class Wall {
  constructor(ms, offset) {
    this.offset = offset
    this.shown = new Date(ms + offset * 1000)
  }
  year() { return this.shown.getUTCFullYear() }
  month() { return this.shown.getUTCMonth() }
  date() { return this.shown.getUTCDate() }
  hours() { return this.shown.getUTCHours() }
  minutes() { return this.shown.getUTCMinutes() }
  seconds() { return this.shown.getUTCSeconds() }
  format() {
    const s = this.shown
    const a = Math.abs(this.offset)
    return s.getUTCFullYear() + '-' + two(s.getUTCMonth() + 1) + '-' + two(s.getUTCDate()) + 'T' +
      two(s.getUTCHours()) + ':' + two(s.getUTCMinutes()) + ':' + two(s.getUTCSeconds()) +
      (this.offset < 0 ? '-' : '+') + two(Math.floor(a / 3600)) + ':' + two(Math.floor(a / 60) % 60)
  }
}

// moment(iso).tz(zone), moment(iso).utcOffset("+09:00")
export default function moment(text) {
  const ms = Date.parse(text)
  const at = (zone) => new Wall(ms, offsetAt(zone, ms))
  return { tz: at, utcOffset: at }
}

// moment.tz(date, zone): an instant in a zone; moment.tz("2027-03-28
// 00:00:00", zone): that wall-clock time in the zone, the earlier of two
// and moved on past a gap, as the clocks change.
moment.tz = function (value, zone) {
  if (value instanceof Date) return new Wall(value.getTime(), offsetAt(zone, value.getTime()))
  const m = WALL.exec(String(value))
  if (!m) return new Wall(NaN, 0)
  const d = new Date(0)
  d.setUTCFullYear(Number(m[1]), Number(m[2]) - 1, Number(m[3]))
  d.setUTCHours(Number(m[4] || 0), Number(m[5] || 0), Number(m[6] || 0))
  const wall = d.getTime()
  const before = offsetAt(zone, wall - 86400000)
  let ms = wall - before * 1000
  const after = offsetAt(zone, ms)
  if (after !== before && offsetAt(zone, wall - after * 1000) === after) ms = wall - after * 1000
  return new Wall(ms, offsetAt(zone, ms))
}
