// SPDX-License-Identifier: MIT
#include "engine/RatesCache.h"

#include "engine/AtomicFile.h"
#include "engine/DataFile.h"
#include "engine/FiatCodes.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <charconv>

namespace RatesCache {

namespace {

const QSet<QString>& alwaysKnown()
{
    static const QSet<QString> codes{
        QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"), QStringLiteral("JPY"),
        QStringLiteral("CHF"), QStringLiteral("CAD"), QStringLiteral("AUD"),
    };
    return codes;
}

// A quote as the reply has it in JSON: a text in its quotation marks.
QString jsonText(const QJsonValue& value)
{
    // QJsonDocument takes an array or an object at its top level, not a bare value, so the quote
    // travels in a one-element array and the two brackets are cut off: ["1.1"] becomes "1.1",
    // quotation marks included.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.sliced(1, array.size() - 2));
}

// Broken JSON and valid JSON of another shape, such as [1,2], give the same empty result.
std::optional<QJsonObject> jsonObject(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Locale-free and whole-text only; "inf" and "nan" parse and are then
// refused as not plausible.
std::optional<double> plausibleRate(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    double value = 0;
    const char* end = bytes.constData() + bytes.size();
    // from_chars skips no leading space and takes no plus sign, so " 1.1" and "+1.1" fail through
    // ec. "1.1x" parses as 1.1 but leaves ptr on the x, which is why ptr must reach end. An empty
    // text fails too.
    const auto [ptr, ec] = std::from_chars(bytes.constData(), end, value);
    if (ec != std::errc() || ptr != end || !isPlausibleRate(value))
        return std::nullopt;
    return value;
}

// The rates object of a place in a payload ("rates", "crypto", "wide"),
// when the payload has one there.
std::optional<QJsonObject> ratesAt(const QJsonObject& payload, QLatin1StringView place)
{
    QJsonValue rates = payload.value(place);
    // "rates" is itself the table, while "crypto" and "wide" are wrappers with a table inside, as
    // in payload["crypto"]["rates"]. An undefined value stands in for a wrapper that is no object,
    // so the one check below covers both shapes.
    if (place != QLatin1StringView("rates"))
        rates = rates.isObject() ? rates.toObject().value(QLatin1StringView("rates")) : QJsonValue();
    if (!rates.isObject())
        return std::nullopt;
    return rates.toObject();
}

// ratesAt hands out a copy, so edits to a table reach the payload only through this call.
void setRatesAt(QJsonObject& payload, QLatin1StringView place, const QJsonObject& rates)
{
    if (place == QLatin1StringView("rates")) {
        payload.insert(place, rates);
        return;
    }
    // The wrapper is copied first so that its other fields, such as "base" and "date", survive the
    // replacement of its table.
    QJsonObject part = payload.value(place).toObject();
    part.insert(QLatin1StringView("rates"), rates);
    payload.insert(place, part);
}

constexpr QLatin1StringView places[] = {QLatin1StringView("rates"), QLatin1StringView("crypto"),
                                        QLatin1StringView("wide")};

// The "data"."rates" of a public-service reply with status 200, every
// value a text; nothing otherwise.
std::optional<QJsonObject> publicRates(long status, const QByteArray& body)
{
    if (status != 200)
        return std::nullopt;
    const auto reply = jsonObject(body);
    if (!reply)
        return std::nullopt;
    // A missing key gives an undefined value, so isObject refuses absent, null and wrongly typed
    // data alike.
    const QJsonValue data = reply->value(QLatin1String("data"));
    if (!data.isObject())
        return std::nullopt;
    const QJsonValue ratesValue = data.toObject().value(QLatin1String("rates"));
    if (!ratesValue.isObject())
        return std::nullopt;
    const QJsonObject rates = ratesValue.toObject();
    // One value of another type makes the whole reply suspect.
    for (auto it = rates.begin(); it != rates.end(); ++it)
        if (!it.value().isString())
            return std::nullopt;
    return rates;
}

// Builds the "crypto" part from crypto codes plus the codes in known. Refusals go under the place
// "crypto" even for a fiat code, because the place names the table that lacks the rate. They stay
// in refused even when no record results.
std::optional<QJsonObject> cryptoRecordFrom(const QJsonObject& rates, const QSet<QString>& known, QDate today,
                                            Refusals* refused)
{
    QJsonObject kept;
    bool anyCrypto = false;
    for (auto it = rates.begin(); it != rates.end(); ++it) {
        const bool crypto = cryptoCodes().contains(it.key());
        // A code in neither set is skipped without a refusal; only an unusable quote for a wanted
        // code is reported.
        if (!crypto && !known.contains(it.key()))
            continue;
        if (const auto value = plausibleRate(it.value().toString())) {
            kept.insert(it.key(), *value);
            anyCrypto = anyCrypto || crypto;
        } else if (refused) {
            refused->append({QStringLiteral("crypto"), it.key(), jsonText(it.value())});
        }
    }
    // Known fiat rates alone make no crypto record; at least one crypto rate has to pass.
    if (!anyCrypto)
        return std::nullopt;
    return QJsonObject{
        {QStringLiteral("base"), QStringLiteral("USD")},
        {QStringLiteral("date"), today.toString(Qt::ISODate)},
        {QStringLiteral("source"), QStringLiteral("Coinbase")},
        {QStringLiteral("rates"), kept},
    };
}

} // namespace

QString filePath(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("rates.json"));
}

// Failures have a file of their own, so noting one leaves the cached rates and their time
// untouched.
QString failurePath(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("rates-failed.json"));
}

// Age plays no part here: an old entry is still returned, and isFresh judges it separately. The
// rates themselves are not checked either.
std::optional<Entry> read(const QString& dataFolder)
{
    const DataFile::Contents contents = DataFile::read(filePath(dataFolder), DataFile::smallLimit);
    if (!contents.isRead())
        return std::nullopt;
    const auto object = jsonObject(contents.bytes);
    if (!object)
        return std::nullopt;
    const QJsonValue at = object->value(QLatin1String("at"));
    const QJsonValue rates = object->value(QLatin1String("rates"));
    if (!at.isDouble() || !rates.isObject())
        return std::nullopt;
    return Entry{at.toDouble(), rates.toObject()};
}

bool isFresh(const Entry& entry, double now)
{
    const double age = now - entry.at;
    // A negative age, from a clock set back or a time in the future, is not fresh, and an age
    // equal to the limit is already too old. A payload without "crypto" is never fresh, however
    // new.
    return age >= 0 && age < double(maxAge.count()) && entry.rates.contains(QLatin1String("crypto"));
}

// The outer "rates" holds the whole payload, which has a "rates" of its own, so a currency sits at
// file["rates"]["rates"]["EUR"].
AtomicFile::Outcome write(const QString& dataFolder, const QJsonObject& payload, double now)
{
    const QJsonObject file{{QStringLiteral("at"), now}, {QStringLiteral("rates"), payload}};
    return AtomicFile::write(filePath(dataFolder), QJsonDocument(file).toJson(QJsonDocument::Compact));
}

AtomicFile::Outcome noteFailure(const QString& dataFolder, double now)
{
    const QJsonObject note{{QStringLiteral("at"), now}};
    return AtomicFile::write(failurePath(dataFolder), QJsonDocument(note).toJson(QJsonDocument::Compact));
}

// A note that is absent, unreadable or malformed counts as no failure. Nothing here deletes a
// note; it lapses by age.
bool failedRecently(const QString& dataFolder, double now)
{
    const DataFile::Contents contents = DataFile::read(failurePath(dataFolder), DataFile::smallLimit);
    if (!contents.isRead())
        return false;
    const auto note = jsonObject(contents.bytes);
    if (!note || !note->value(QLatin1String("at")).isDouble())
        return false;
    const double age = now - note->value(QLatin1String("at")).toDouble();
    // The conversion to seconds matches the unit of now(), whatever coarser unit failureMemory is
    // declared in.
    return age >= 0 && age < double(std::chrono::seconds(failureMemory).count());
}

// Seconds since the Unix epoch, with a fraction. Stored times are compared in later runs, which
// needs the wall clock; since that can jump back, the age checks also test for negative values.
double now()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

bool isPlausibleRate(double rate)
{
    // Both bounds are included. NaN compares false with everything, so it is refused without a
    // test of its own.
    return rate >= lowestRate && rate <= highestRate;
}

// Edits the payload in place and returns what it removed, which is the list keepCached needs to
// fill the gaps.
Refusals dropImplausible(QJsonObject& payload)
{
    Refusals refused;
    for (const QLatin1StringView place : places) {
        auto rates = ratesAt(payload, place);
        if (!rates)
            continue;
        bool changed = false;
        for (auto it = rates->begin(); it != rates->end();) {
            // A text, even "1.1", is no rate: the service that sends one is
            // not sending what it promised.
            if (!it.value().isDouble() || !isPlausibleRate(it.value().toDouble())) {
                // The refusal is recorded before the erase, while the iterator still points at the
                // entry. erase returns the next one, so only the other branch advances.
                refused.append({place, it.key(), jsonText(it.value())});
                it = rates->erase(it);
                changed = true;
            } else {
                ++it;
            }
        }
        if (changed)
            setRatesAt(payload, place, *rates);
    }
    return refused;
}

// Fills only gaps left by refused quotes; a code the reply never mentioned stays absent, and a
// table missing from the payload is not created. With EUR refused in "rates" and 0.9 cached there,
// the payload gets 0.9.
void keepCached(QJsonObject& payload, const Refusals& refused, const QJsonObject& cached)
{
    for (const QLatin1StringView place : places) {
        const auto from = ratesAt(cached, place);
        auto into = ratesAt(payload, place);
        if (!from || !into)
            continue;
        bool changed = false;
        for (const Refusal& refusal : refused) {
            // Places must match, so a refusal in "crypto" is never filled from the cached "rates".
            // A mismatch or an uncached code gives a value that is no number and fails the next
            // test.
            const QJsonValue good = refusal.place == place ? from->value(refusal.code) : QJsonValue();
            // Cached rates are checked again because read takes them from disk as they are.
            if (good.isDouble() && isPlausibleRate(good.toDouble())) {
                into->insert(refusal.code, good);
                changed = true;
            }
        }
        if (changed)
            setRatesAt(payload, place, *into);
    }
}

std::optional<QJsonObject> payloadFrom(long status, const QByteArray& body, Refusals* refused)
{
    if (status != 200)
        return std::nullopt;
    auto payload = jsonObject(body);
    if (!payload || !payload->contains(QLatin1String("rates")))
        return std::nullopt;
    const Refusals dropped = dropImplausible(*payload);
    // Appended, not assigned, so one list can collect refusals from several calls; a null pointer
    // means the caller wants none.
    if (refused)
        refused->append(dropped);
    return payload;
}

// Joins the fixed set with the codes in "rates" and "wide". "crypto" is left out, since this
// result decides which other codes a crypto record may carry.
QSet<QString> knownCodes(const QJsonObject& payload)
{
    QSet<QString> known = alwaysKnown();
    const QJsonValue rates = payload.value(QLatin1String("rates"));
    if (rates.isObject())
        for (const QString& code : rates.toObject().keys())
            known.insert(code);
    const QJsonValue wide = payload.value(QLatin1String("wide"));
    if (wide.isObject()) {
        const QJsonValue wideRates = wide.toObject().value(QLatin1String("rates"));
        if (wideRates.isObject())
            for (const QString& code : wideRates.toObject().keys())
                known.insert(code);
    }
    return known;
}

const QSet<QString>& cryptoCodes()
{
    static const QSet<QString> codes{
        QStringLiteral("BTC"),  QStringLiteral("ETH"),  QStringLiteral("USDT"), QStringLiteral("USDC"),
        QStringLiteral("SOL"),  QStringLiteral("BNB"),  QStringLiteral("XRP"),  QStringLiteral("ADA"),
        QStringLiteral("DOGE"), QStringLiteral("LTC"),  QStringLiteral("DOT"),  QStringLiteral("AVAX"),
        QStringLiteral("MATIC"), QStringLiteral("BCH"), QStringLiteral("XLM"),  QStringLiteral("XMR"),
        QStringLiteral("TRX"),  QStringLiteral("LINK"), QStringLiteral("SHIB"),
    };
    return codes;
}

std::optional<QJsonObject> cryptoRecord(long status, const QByteArray& body, const QSet<QString>& known,
                                        QDate today, Refusals* refused)
{
    const auto rates = publicRates(status, body);
    if (!rates)
        return std::nullopt;
    return cryptoRecordFrom(*rates, known, today, refused);
}

const QSet<QString>& fiatCodes()
{
    static const QSet<QString> codes = [] {
        QSet<QString> set;
        for (const char* code : FiatCodes::all)
            set.insert(QString::fromLatin1(code));
        return set;
    }();
    return codes;
}

// Uses one reply twice: for the fiat table and for the crypto record. A bad quote for a fiat code
// in alwaysKnown is therefore refused once under each place.
std::optional<QJsonObject> publicPayload(long status, const QByteArray& body, QDate today, Refusals* refused)
{
    const auto rates = publicRates(status, body);
    if (!rates)
        return std::nullopt;
    QJsonObject fiat;
    for (auto it = rates->begin(); it != rates->end(); ++it) {
        if (!fiatCodes().contains(it.key()))
            continue;
        if (const auto value = plausibleRate(it.value().toString()))
            fiat.insert(it.key(), *value);
        else if (refused)
            refused->append({QStringLiteral("rates"), it.key(), jsonText(it.value())});
    }
    // Crypto rates alone would pass for fresh money rates for an hour.
    if (fiat.isEmpty())
        return std::nullopt;
    QJsonObject payload{
        {QStringLiteral("base"), QStringLiteral("USD")},
        {QStringLiteral("date"), today.toString(Qt::ISODate)},
        {QStringLiteral("rates"), fiat},
    };
    // knownCodes reads the payload just built, so the record repeats accepted fiat rates beside
    // the crypto ones. Without a record the payload is still returned, but isFresh will not count
    // it as fresh.
    if (auto record = cryptoRecordFrom(*rates, knownCodes(payload), today, refused))
        payload.insert(QStringLiteral("crypto"), *record);
    return payload;
}

} // namespace RatesCache
