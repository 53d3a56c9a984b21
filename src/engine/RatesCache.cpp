// SPDX-License-Identifier: MIT
#include "engine/RatesCache.h"

#include "engine/AtomicFile.h"
#include "engine/DataFile.h"
#include "engine/FiatCodes.h"

#include <QDir>
#include <QJsonDocument>

#include <charconv>
#include <cmath>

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

std::optional<QJsonObject> jsonObject(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Locale-free and whole-text only; "inf" and "nan" parse and are then
// dropped as not finite.
std::optional<double> positiveNumber(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    double value = 0;
    const char* end = bytes.constData() + bytes.size();
    const auto [ptr, ec] = std::from_chars(bytes.constData(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

// The "data"."rates" of a public-service reply with status 200, every
// value a text; nothing otherwise.
std::optional<QJsonObject> publicRates(long status, const QByteArray& body)
{
    if (status != 200)
        return std::nullopt;
    const auto reply = jsonObject(body);
    if (!reply)
        return std::nullopt;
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

std::optional<QJsonObject> cryptoRecordFrom(const QJsonObject& rates, const QSet<QString>& known, QDate today)
{
    QJsonObject kept;
    bool anyCrypto = false;
    for (auto it = rates.begin(); it != rates.end(); ++it) {
        const bool crypto = cryptoCodes().contains(it.key());
        if (!crypto && !known.contains(it.key()))
            continue;
        if (const auto value = positiveNumber(it.value().toString())) {
            kept.insert(it.key(), *value);
            anyCrypto = anyCrypto || crypto;
        }
    }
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

QString failurePath(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("rates-failed.json"));
}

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
    return age >= 0 && age < double(maxAge.count()) && entry.rates.contains(QLatin1String("crypto"));
}

bool write(const QString& dataFolder, const QJsonObject& payload, double now)
{
    const QJsonObject file{{QStringLiteral("at"), now}, {QStringLiteral("rates"), payload}};
    return AtomicFile::write(filePath(dataFolder), QJsonDocument(file).toJson(QJsonDocument::Compact));
}

bool noteFailure(const QString& dataFolder, double now)
{
    const QJsonObject note{{QStringLiteral("at"), now}};
    return AtomicFile::write(failurePath(dataFolder), QJsonDocument(note).toJson(QJsonDocument::Compact));
}

bool failedRecently(const QString& dataFolder, double now)
{
    const DataFile::Contents contents = DataFile::read(failurePath(dataFolder), DataFile::smallLimit);
    if (!contents.isRead())
        return false;
    const auto note = jsonObject(contents.bytes);
    if (!note || !note->value(QLatin1String("at")).isDouble())
        return false;
    const double age = now - note->value(QLatin1String("at")).toDouble();
    return age >= 0 && age < double(std::chrono::seconds(failureMemory).count());
}

double now()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::optional<QJsonObject> payloadFrom(long status, const QByteArray& body)
{
    if (status != 200)
        return std::nullopt;
    auto payload = jsonObject(body);
    if (!payload || !payload->contains(QLatin1String("rates")))
        return std::nullopt;
    return payload;
}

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
                                        QDate today)
{
    const auto rates = publicRates(status, body);
    if (!rates)
        return std::nullopt;
    return cryptoRecordFrom(*rates, known, today);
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

std::optional<QJsonObject> publicPayload(long status, const QByteArray& body, QDate today)
{
    const auto rates = publicRates(status, body);
    if (!rates)
        return std::nullopt;
    QJsonObject fiat;
    for (auto it = rates->begin(); it != rates->end(); ++it)
        if (fiatCodes().contains(it.key()))
            if (const auto value = positiveNumber(it.value().toString()))
                fiat.insert(it.key(), *value);
    // Crypto rates alone would pass for fresh money rates for an hour.
    if (fiat.isEmpty())
        return std::nullopt;
    QJsonObject payload{
        {QStringLiteral("base"), QStringLiteral("USD")},
        {QStringLiteral("date"), today.toString(Qt::ISODate)},
        {QStringLiteral("rates"), fiat},
    };
    if (auto record = cryptoRecordFrom(*rates, knownCodes(payload), today))
        payload.insert(QStringLiteral("crypto"), *record);
    return payload;
}

} // namespace RatesCache
