// SPDX-License-Identifier: MIT
#pragma once

#include "engine/AtomicFile.h"

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

// The currency rates kept in "rates.json" in the data folder, and the
// pieces of a refresh that only look at data: which replies count, which
// codes are known, and the crypto record built from the public service.
namespace RatesCache {

// Older rates are refreshed when an engine starts.
inline constexpr auto maxAge = std::chrono::seconds(3600);
// After a refresh that failed or outlasted its wait, an engine that would
// wait for rates does not for this long: a service that stalls costs one
// wait, not one per question asked in a terminal.
inline constexpr auto failureMemory = std::chrono::minutes(10);

// The file in the data folder.
QString filePath(const QString& dataFolder);
// The note of the last failed refresh, beside it.
QString failurePath(const QString& dataFolder);

// What the file holds: when it was written and the rates payload.
struct Entry {
    double at = 0;   // seconds since 1970-01-01 UTC
    QJsonObject rates;
};

// Nothing when the file is missing, unreadable or of the wrong shape.
std::optional<Entry> read(const QString& dataFolder);

// Fresh: younger than an hour and holding crypto rates. A time in the
// future means the clock was wrong when it was written: stale.
bool isFresh(const Entry& entry, double now);

// Replaces the file whole (written aside, then renamed), so a process that
// ends mid-write never leaves a torn cache. A failure says why.
AtomicFile::Outcome write(const QString& dataFolder, const QJsonObject& payload, double now);

// Remembers, beside the cache and written whole, that a refresh failed at
// `now`. A failure says why.
AtomicFile::Outcome noteFailure(const QString& dataFolder, double now);

// A refresh failed less than failureMemory before `now`. A time in the
// future means the clock was wrong when it was noted: no.
bool failedRecently(const QString& dataFolder, double now);

// The seconds since 1970-01-01 UTC, with fraction.
double now();

// Rates are units of a currency per US dollar. Outside this range a rate
// is a fault of the service, not a price: the cheapest money and the
// dearest crypto-currency lie some six orders of magnitude inside it, and
// a rate such as 1e308 turns every amount of that currency into 0.
inline constexpr double lowestRate = 1e-12;
inline constexpr double highestRate = 1e12;
bool isPlausibleRate(double rate);

// A quoted rate that was refused: the code, the quote as its JSON text (a
// text in its quotation marks), and the
// member of the payload whose rates it belonged to: "rates", "crypto"
// ("crypto"."rates") or "wide" ("wide"."rates").
struct Refusal {
    QString place;
    QString code;
    QString quoted;

    friend bool operator==(const Refusal&, const Refusal&) = default;
};
using Refusals = QList<Refusal>;

// Takes out of the payload's rates, its crypto rates and its wide rates
// every quote that is not a plausible rate: numbers out of range and
// whatever is not a number ("NaN", "1.1", null). What was taken out.
Refusals dropImplausible(QJsonObject& payload);

// For every refused rate, the cached payload's rate of that code in the
// same place, when there is one: a service that sends one bad quote keeps
// the last good one. Only into places the payload has.
void keepCached(QJsonObject& payload, const Refusals& refused, const QJsonObject& cached);

// The payload of a rates endpoint reply with status 200: a JSON object
// with a member "rates" (of any type), less its implausible rates, which
// are added to `refused`. Nothing otherwise.
std::optional<QJsonObject> payloadFrom(long status, const QByteArray& body, Refusals* refused = nullptr);

// Always-known codes, plus the keys of the payload's "rates" and
// "wide"."rates" where those are objects.
QSet<QString> knownCodes(const QJsonObject& payload);

// The crypto-currency codes taken from the public service.
const QSet<QString>& cryptoCodes();

// The crypto record made from a public-service reply with status 200,
// dated `today`: nothing when the reply is unusable (no JSON object, no
// "data"."rates" object, a value that is not text) or keeps no crypto code.
// Kept are crypto and known codes whose text is a plausible rate; the
// others of those codes are added to `refused`.
std::optional<QJsonObject> cryptoRecord(long status, const QByteArray& body, const QSet<QString>& known,
                                        QDate today, Refusals* refused = nullptr);

// The codes of money in the script's built-in rates: what a build without
// a rates endpoint takes from the public service as its "rates".
const QSet<QString>& fiatCodes();

// The whole payload made from a public-service reply alone, dated `today`:
// "base" "USD", "date", "rates" with the fiat codes it quotes, and the
// crypto record when there is one. Nothing when the reply is unusable (as
// for the crypto record) or keeps no fiat code. Refused quotes of the
// codes it takes are added to `refused`.
std::optional<QJsonObject> publicPayload(long status, const QByteArray& body, QDate today,
                                         Refusals* refused = nullptr);

} // namespace RatesCache
