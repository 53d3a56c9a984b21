// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>

// When something happened, in words relative to now and short units, as a
// list of files says it: "now", "45 sec. ago", "3 hr. ago", "yesterday",
// "4 days ago", "last wk.", "2 mo. ago", "last yr."; times to come read
// "in 5 min.", "tomorrow", "next mo.". The largest calendar unit that
// differs counts, in the local time zone. An unknown time gives "".
QString relativeDate(const QDateTime& when, const QDateTime& now = QDateTime::currentDateTime());
