// SPDX-License-Identifier: MIT
#include "model/Defaults.h"

#include "engine/AtomicFile.h"
#include "engine/Home.h"
#include "model/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cmath>

namespace {

// A text as the INI file holds it: bare when it reads back the same,
// else quoted with the escapes QSettings reads.
QString iniText(const QString& text)
{
    // The empty text, spaces and commas fall outside this set. An unquoted comma would make
    // QSettings read a list.
    static const QRegularExpression bare(QStringLiteral("^[A-Za-z0-9._+-][A-Za-z0-9._+/:@-]*$"));
    if (bare.match(text).hasMatch())
        return text;
    QString quoted = text;
    // Backslashes go first: later, this step would double the ones that the other replacements
    // add.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'"', QStringLiteral("\\\""));
    quoted.replace(u'\n', QStringLiteral("\\n"));
    quoted.replace(u'\r', QStringLiteral("\\r"));
    quoted.replace(u'\t', QStringLiteral("\\t"));
    return u'"' + quoted + u'"';
}

QString iniValue(const QVariant& value)
{
    // Numbers and flags set in this run arrive as Double and Bool; values read from the file are
    // texts or lists and take the lower branches.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
        // The shortest form that reads back as the same double: 0.1 is written as 0.1, without a
        // tail of digits.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QStringList: {
        QStringList items = value.toStringList();
        // Each item is quoted by itself, so a comma inside one is not taken for a separator: the
        // items a and b,c become a, "b,c".
        for (QString& item : items)
            item = iniText(item);
        return items.join(QStringLiteral(", "));
    }
    default:
        return iniText(value.toString());
    }
}

} // namespace

Defaults::Defaults(const QString& filePath, std::chrono::milliseconds writeDelay)
    : m_path(filePath), m_writeDelay(writeDelay)
{
    // Only read: a QSettings that changes nothing writes nothing. Keys of
    // other sections, or that the file must spell with escapes, are none of
    // ours and are not written back.
    static const QRegularExpression plainKey(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    const QSettings file(filePath, QSettings::IniFormat);
    for (const QString& key : file.allKeys()) {
        // allKeys() spells a key of another section as "section/key"; the pattern has no slash, so
        // it drops out here.
        if (plainKey.match(key).hasMatch())
            m_values.insert(key, file.value(key));
    }
}

Defaults::~Defaults()
{
    flush();
}

Defaults& Defaults::shared()
{
    static Defaults defaults(
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .filePath(QStringLiteral("reckonette/defaults.ini")));
    return defaults;
}

std::optional<double> Defaults::number(const QString& key) const
{
    const QVariant value = m_values.value(key);
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    // Values from the file are text, so "240" is converted here and "wide" gives none. The finite
    // test is needed because "inf" and "nan" convert without an error.
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

void Defaults::setNumber(const QString& key, double value)
{
    // The map changes at once, so readers see the new value before it reaches the disk.
    m_values.insert(key, value);
    store();
}

std::optional<bool> Defaults::flag(const QString& key) const
{
    const QVariant value = m_values.value(key);
    if (!value.isValid())
        return std::nullopt;
    // A flag set in this run is still a Bool; one from the file goes through the text below, where
    // " True" counts and "yes" gives none.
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
    m_values.insert(key, value);
    store();
}

void Defaults::remove(const QString& key)
{
    m_values.remove(key);
    store();
}

void Defaults::store()
{
    // Without an event loop to wait in, at once.
    QCoreApplication* app = QCoreApplication::instance();
    // A QTimer can't fire without an application's event loop, so the change would wait for
    // nothing.
    if (!app) {
        write();
        return;
    }
    // Made once and reused, so aboutToQuit is connected a single time.
    if (!m_pending) {
        m_pending = std::make_unique<QTimer>();
        m_pending->setSingleShot(true);
        m_pending->setInterval(m_writeDelay);
        m_pending->callOnTimeout([this] { write(); });
        // The timer as the context: the connection goes with it.
        QObject::connect(app, &QCoreApplication::aboutToQuit, m_pending.get(), [this] { flush(); });
    }
    // Starting a running timer begins its pause anew: with 400 ms, changes at 0, 100 and 200 ms
    // give one write at 600 ms.
    m_pending->start();
}

void Defaults::flush()
{
    // A running timer is the mark of an unwritten change; without one, nothing is written.
    if (m_pending && m_pending->isActive())
        write();
}

void Defaults::write()
{
    // Stopped first, so that a write made early by flush() isn't repeated when the pause ends, or
    // by the destructor.
    if (m_pending)
        m_pending->stop();
    QString text;
    // With no values left the text stays empty, and the file is still replaced, so a removed last
    // key doesn't come back.
    if (!m_values.isEmpty())
        text = QStringLiteral("[General]\n");
    // QMap goes through its keys in order, so the same values give the same file.
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        text += it.key() + u'=' + iniValue(it.value()) + u'\n';
    const QString folder = QFileInfo(m_path).path();
    // The folder must exist before the file can be written. On failure errno is read at once,
    // before another call can change it.
    const AtomicFile::Outcome written = Home::makePrivateFolder(folder)
        ? AtomicFile::write(m_path, text.toUtf8())
        : AtomicFile::Outcome::failed(errno);
    // Once until a write works again.
    if (!written && !m_storeFailed)
        qCWarning(lcModel, "reckonette: could not write %s: %s", qUtf8Printable(QDir::toNativeSeparators(m_path)),
                  qUtf8Printable(written.reason));
    // A failed write isn't tried again by itself; the values stay in the map and go out whole with
    // the next change.
    m_storeFailed = !written;
}
