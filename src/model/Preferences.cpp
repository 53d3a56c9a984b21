// SPDX-License-Identifier: MIT
#include "model/Preferences.h"

#include "engine/AtomicFile.h"
#include "engine/DataFile.h"
#include "engine/Home.h"
#include "model/Appearance.h"
#include "model/Defaults.h"
#include "model/Log.h"
#include "model/Notifications.h"
#include "model/SettingsDialogs.h"
#include "model/WindowServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace {

// The theme choices a missing theme falls back to.
const Preferences::Values& defaults()
{
    // Built once from the member initialisers of Values, so the fallback names are the same ones a
    // new Preferences starts with.
    static const Preferences::Values values;
    return values;
}

std::optional<Appearance::Scheme> forcedScheme(Preferences::Mode mode)
{
    switch (mode) {
    case Preferences::Mode::Light:
        return Appearance::Scheme::Light;
    case Preferences::Mode::Dark:
        return Appearance::Scheme::Dark;
    case Preferences::Mode::System:
        break;
    }
    // System ends here: no value means that no scheme is forced.
    return std::nullopt;
}

// The first theme of exactly that name.
std::optional<qsizetype> indexOf(const QList<Theme>& themes, const QString& name)
{
    for (qsizetype i = 0; i < themes.size(); ++i)
        if (themes[i].name == name)
            return i;
    return std::nullopt;
}

const Theme& builtInNamed(const QString& name)
{
    // The name must be that of a built-in theme, because the index is used without a check.
    return Theme::builtIn().at(*indexOf(Theme::builtIn(), name));
}

QByteArray shown(const QString& path)
{
    // The caller must hold the returned bytes while it uses their constData(); within one logging
    // statement the temporary lives long enough.
    return QDir::toNativeSeparators(path).toUtf8();
}

// Says why a file could not be written.
void sayNotWritten(const QString& path, const QString& reason)
{
    qCWarning(lcModel, "reckonette: could not write %s: %s", shown(path).constData(), qUtf8Printable(reason));
}

// The informative text of an alert about a file: where it is, and on a
// line of its own, why.
QString fileAndReason(const QString& path, const QString& reason)
{
    return QDir::toNativeSeparators(path) + u'\n' + reason;
}

} // namespace

QString Preferences::text(Mode mode)
{
    switch (mode) {
    case Mode::System:
        return QStringLiteral("system");
    case Mode::Light:
        return QStringLiteral("light");
    case Mode::Dark:
        return QStringLiteral("dark");
    }
    return {};
}

QString Preferences::text(LineNumbers lineNumbers)
{
    switch (lineNumbers) {
    case LineNumbers::Off:
        return QStringLiteral("off");
    case LineNumbers::Hover:
        return QStringLiteral("hover");
    case LineNumbers::Always:
        return QStringLiteral("always");
    }
    return {};
}

std::optional<Preferences::Mode> Preferences::modeFromText(QStringView text)
{
    // Compares with what text() gives, so each spelling stands in one place. The match is exact:
    // "dark" gives Dark, while "Dark" gives nothing.
    for (Mode mode : allModes)
        if (text == Preferences::text(mode))
            return mode;
    return std::nullopt;
}

std::optional<Preferences::LineNumbers> Preferences::lineNumbersFromText(QStringView text)
{
    for (LineNumbers lineNumbers : allLineNumbers)
        if (text == Preferences::text(lineNumbers))
            return lineNumbers;
    return std::nullopt;
}

Preferences& Preferences::shared()
{
    // Never destroyed: windows and services read settings until the very end.
    static Preferences* const instance = [] {
        auto* preferences = new Preferences(Home::url(), Defaults::shared());
        if (auto* app = QCoreApplication::instance(); app && preferences->thread() != app->thread())
            preferences->moveToThread(app->thread());
        return preferences;
    }();
    return *instance;
}

Preferences::Preferences(const QString& dataFolder, Defaults& defaults, QObject* parent)
    : QObject(parent), m_folder(dataFolder), m_defaults(defaults)
{
    const DataFile::Contents contents = DataFile::read(filePath(), DataFile::smallLimit);
    // Taken straight after the read, since the calls that build the warning may overwrite errno.
    const int error = errno;
    // A file too large, or one we may not read, is still the user's.
    m_moveBadFile = contents.status == DataFile::Status::TooLarge || contents.status == DataFile::Status::Unreadable;
    if (m_moveBadFile)
        qCWarning(lcModel, "reckonette: could not read %s: %s; the settings start from their defaults",
                  shown(filePath()).constData(),
                  contents.status == DataFile::Status::TooLarge ? "it is too large"
                                                                : qUtf8Printable(qt_error_string(error)));
    // A missing file ends here without a warning; the defaults hold, and the first change writes
    // the file.
    if (!contents.isRead())
        return;
    if (const auto saved = Saved::decode(contents.bytes)) {
        apply(*saved, false);
    } else {
        qCWarning(lcModel, "reckonette: %s holds no settings reckonette can read; the settings start from their "
                  "defaults", shown(filePath()).constData());
        // Only held in memory for now: the file on disk stays as it is until a change calls
        // keepBadFile().
        m_badFile = contents.bytes;
    }
}

Preferences::~Preferences() = default;

QString Preferences::filePath() const
{
    return QDir(m_folder).filePath(QStringLiteral("settings.json"));
}

void Preferences::changed()
{
    // While m_loading is set, a setting's change stops here, with no write, no step of the version
    // and no announcement.
    if (m_loading)
        return;
    ++m_version;
    // Encoding fails only for numbers JSON cannot hold; the change still counts.
    if (const auto bytes = snapshot().encode()) {
        // Has to come before the write, which replaces the very file that is to be kept.
        keepBadFile();
        const AtomicFile::Outcome written = AtomicFile::write(filePath(), *bytes);
        // Once until a write succeeds again: a slider sends many changes.
        if (!written && !m_writeFailed)
            sayNotWritten(filePath(), written.reason);
        // With three failures in a row only the first is logged; a success clears the mark, so a
        // later failure is logged again.
        m_writeFailed = !written;
    }
    // Emitted at once, before the setter returns, while the appearance, the redraw and the theme
    // announcement wait for the event loop.
    emit versionChanged(m_version);
    // Each change queues its own call: ten changes in one turn give ten calls, all of them
    // applying the last mode. With `this` as the context, calls still waiting are dropped when the
    // object is destroyed.
    QMetaObject::invokeMethod(this, [this] {
        // The mode as it is when this runs, not when it was queued.
        Appearance::shared().setForced(forcedScheme(m_values.mode));
        WindowRedraw::all();
        // Sent rather than posted, as this already runs on a later turn. It comes last so that
        // listeners find the forced scheme already set.
        Notifications::shared().send(Notifications::Name::ThemeChanged);
    }, Qt::QueuedConnection);
}

void Preferences::keepBadFile()
{
    const QString bad = filePath() + QStringLiteral(".bad");
    // The mark is cleared before the attempt, so a move that fails is logged once and not tried
    // again at the next change.
    if (std::exchange(m_moveBadFile, false)) {
        // Moved rather than copied: it may be far too large to read.
        if (std::rename(QFile::encodeName(filePath()).constData(), QFile::encodeName(bad).constData()) != 0) {
            const int error = errno;
            qCWarning(lcModel, "reckonette: could not move %s to %s: %s", shown(filePath()).constData(),
                      shown(bad).constData(), qUtf8Printable(qt_error_string(error)));
        }
        return;
    }
    // At most one of the two marks is ever set, because the constructor gets to decoding only
    // after a successful read.
    if (!m_badFile)
        return;
    // A hand edit gone wrong still holds the user's themes and shortcut.
    if (const AtomicFile::Outcome written = AtomicFile::write(bad, *m_badFile); !written)
        sayNotWritten(bad, written.reason);
    // Dropped whether or not the copy was written, so later changes do not write it again.
    m_badFile.reset();
}

Theme Preferences::theme(bool dark) const
{
    const QString& name = dark ? m_values.darkName : m_values.lightName;
    // Built-in themes are searched first, so one of them wins over a user's theme of the same
    // name.
    for (const QList<Theme>* themes : {&Theme::builtIn(), &m_values.custom})
        for (const Theme& theme : *themes)
            if (theme.name == name)
                return theme;
    // Reached when the chosen name belongs to no theme. The stored name is left alone, so the
    // choice works again once a theme of that name exists.
    return builtInNamed(dark ? defaults().darkName : defaults().lightName);
}

bool Preferences::isBuiltIn(const QString& name)
{
    return indexOf(Theme::builtIn(), name).has_value();
}

Theme Preferences::duplicate(const Theme& theme)
{
    // Built-in names count as taken too, since setCustom() would drop a copy that bears one.
    const auto taken = [this](const QString& name) {
        return isBuiltIn(name) || indexOf(m_values.custom, name).has_value();
    };
    // For "Dusk" this tries "Dusk Copy", then "Dusk Copy 2", "Dusk Copy 3" and so on. Copying
    // "Dusk Copy" itself starts from "Dusk Copy Copy".
    QString name = theme.name + QStringLiteral(" Copy");
    for (int n = 2; taken(name); ++n)
        name = theme.name + QStringLiteral(" Copy ") + QString::number(n);
    Theme copy = theme;
    copy.name = name;
    // Edited as a copy and handed to setCustom(), because a change made directly in m_values would
    // be neither written nor announced.
    QList<Theme> themes = m_values.custom;
    themes.append(copy);
    setCustom(themes);
    return copy;
}

void Preferences::update(const Theme& theme, const QString& from)
{
    const auto index = indexOf(m_values.custom, from);
    if (!index)
        return;
    QList<Theme> themes = m_values.custom;
    themes[*index] = theme;
    // The list goes first, so that theme() can find the new name when a choice is set to it. Each
    // setter is a change of its own: renaming a theme chosen only for light writes the file twice
    // and raises the version by two.
    setCustom(themes);
    if (m_values.lightName == from)
        setLightName(theme.name);
    if (m_values.darkName == from)
        setDarkName(theme.name);
}

void Preferences::deleteTheme(const QString& name)
{
    QList<Theme> themes = m_values.custom;
    // Takes out every theme of that name, whereas update() replaces only the first.
    themes.removeIf([&](const Theme& t) { return t.name == name; });
    setCustom(themes);
    if (m_values.lightName == name)
        setLightName(defaults().lightName);
    if (m_values.darkName == name)
        setDarkName(defaults().darkName);
}

void Preferences::exportFile()
{
    if (!m_dialogs)
        return;
    const auto location = m_dialogs->exportLocation(QStringLiteral("reckonette Settings.json"));
    if (!location || location->isEmpty())
        return;
    // Taken after the panel has closed, so the export holds the settings as they are then.
    const auto bytes = snapshot().encode();
    if (!bytes)
        return;
    if (const AtomicFile::Outcome written = AtomicFile::write(*location, *bytes); !written)
        m_dialogs->alert(QStringLiteral("The settings couldn't be exported"),
                         fileAndReason(*location, written.reason));
}

void Preferences::importFile()
{
    if (!m_dialogs)
        return;
    const auto location = m_dialogs->importLocation();
    if (!location || location->isEmpty())
        return;
    // Read as our own settings are: a pipe never stalls the window, and
    // nothing larger than settings can be is taken in.
    const DataFile::Contents contents = DataFile::read(*location, DataFile::smallLimit);
    // Saved before the file name is worked out, as that may overwrite errno before the alert needs
    // it.
    const int error = errno;
    const QString name = QFileInfo(*location).fileName();
    // Only a file that was read goes on to decoding; every other status shows its alert and
    // returns.
    switch (contents.status) {
    case DataFile::Status::Read:
        break;
    case DataFile::Status::NotAFile:
        m_dialogs->alert(QStringLiteral("That isn't a file reckonette can read"), name);
        return;
    case DataFile::Status::TooLarge:
        m_dialogs->alert(QStringLiteral("That file is too large to be reckonette settings"), name);
        return;
    // The file can vanish between being chosen and being read, so a missing one is reported with
    // its reason, like an unreadable one.
    case DataFile::Status::Missing:
    case DataFile::Status::Unreadable:
        m_dialogs->alert(QStringLiteral("That file couldn't be read"),
                         fileAndReason(*location, qt_error_string(error)));
        return;
    }
    // The whole record is decoded before anything is applied, so a file that fails halfway leaves
    // no setting changed.
    const auto saved = Saved::decode(contents.bytes);
    if (!saved) {
        m_dialogs->alert(QStringLiteral("That file isn't reckonette settings"), name);
        return;
    }
    apply(*saved, true);
}
