// SPDX-License-Identifier: MIT
#include "model/Defaults.h"

#include "model/Log.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>

Defaults::Defaults(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

Defaults::~Defaults() = default;

Defaults& Defaults::shared()
{
    static Defaults defaults(
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .filePath(QStringLiteral("reckonette/defaults.ini")));
    return defaults;
}

std::optional<double> Defaults::number(const QString& key) const
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

void Defaults::setNumber(const QString& key, double value)
{
    m_settings->setValue(key, value);
    store();
}

std::optional<bool> Defaults::flag(const QString& key) const
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // The INI file keeps every value as text.
    const QString text = value.toString().trimmed().toLower();
    if (text == u"true" || text == u"1")
        return true;
    if (text == u"false" || text == u"0")
        return false;
    return std::nullopt;
}

void Defaults::setFlag(const QString& key, bool value)
{
    m_settings->setValue(key, value);
    store();
}

void Defaults::remove(const QString& key)
{
    m_settings->remove(key);
    store();
}

void Defaults::store()
{
    m_settings->sync();
    const bool failed = m_settings->status() == QSettings::AccessError;
    if (failed && !m_storeFailed)
        qCWarning(lcModel, "reckonette: could not write %s",
                  qUtf8Printable(QDir::toNativeSeparators(m_settings->fileName())));
    m_storeFailed = failed;
}
