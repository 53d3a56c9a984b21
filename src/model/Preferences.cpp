// SPDX-License-Identifier: MIT
#include "model/Preferences.h"

#include "engine/AtomicFile.h"
#include "engine/DataFile.h"
#include "engine/Home.h"
#include "model/Appearance.h"
#include "model/Defaults.h"
#include "model/Hotkey.h"
#include "model/Naming.h"
#include "model/Notifications.h"
#include "model/SettingsDialogs.h"
#include "model/WindowServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

const QString lightDefault = QStringLiteral("reckonette Light");
const QString darkDefault = QStringLiteral("Catppuccin Mocha");
const QString answerColumnKey = QStringLiteral("answerColumn");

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
    return Theme::builtIn().at(*indexOf(Theme::builtIn(), name));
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
    // A file too large, or one we may not read, is still the user's.
    m_moveBadFile = contents.status == DataFile::Status::TooLarge || contents.status == DataFile::Status::Unreadable;
    if (!contents.isRead())
        return;
    if (const auto saved = Saved::decode(contents.bytes))
        apply(*saved, false);
    else
        m_badFile = contents.bytes;
}

Preferences::~Preferences() = default;

QString Preferences::filePath() const
{
    return QDir(m_folder).filePath(QStringLiteral("settings.json"));
}

void Preferences::setMode(Mode mode)
{
    m_mode = mode;
    changed();
}

void Preferences::setLightName(const QString& name)
{
    m_lightName = name;
    changed();
}

void Preferences::setDarkName(const QString& name)
{
    m_darkName = name;
    changed();
}

void Preferences::setCustom(const QList<Theme>& themes)
{
    m_custom = themes;
    changed();
}

void Preferences::setHotkey(const std::optional<Shortcut>& shortcut)
{
    m_hotkey = shortcut;
    // A combination without control, option or command stays in the file but
    // is not registered: it would take a plain key from every application.
    const bool usable = shortcut && shortcut->canBeGlobal();
    Hotkey::shared().registerShortcut(usable ? shortcut : std::nullopt);
    changed();
}

void Preferences::setWindowSize(const QSizeF& size)
{
    m_windowSize = size;
    changed();
}

void Preferences::setSystemCursorHelpers(bool on)
{
    m_systemCursorHelpers = on;
    changed();
}

void Preferences::setCursorHops(bool on)
{
    m_cursorHops = on;
    changed();
}

void Preferences::setStayInBackground(bool on)
{
    m_stayInBackground = on;
    changed();
}

void Preferences::setLineNumbers(LineNumbers lineNumbers)
{
    m_lineNumbers = lineNumbers;
    changed();
}

void Preferences::setItalicComments(bool on)
{
    m_italicComments = on;
    changed();
}

void Preferences::setAutoSubtotals(bool on)
{
    m_autoSubtotals = on;
    changed();
    Notifications::shared().post(Notifications::Name::AutoSubtotalsChanged);
}

void Preferences::setThemeSwitch(bool on)
{
    m_themeSwitch = on;
    changed();
}

void Preferences::setOnTop(bool on)
{
    m_onTop = on;
    OnTop::apply();
    changed();
}

void Preferences::setOpenInBrowser(bool on)
{
    m_openInBrowser = on;
    changed();
}

void Preferences::setNameSign(Syntax::Sign sign)
{
    m_nameSign = sign;
    changed();
    Naming::changed();
}

void Preferences::setFontSize(double size)
{
    m_fontSize = size;
    changed();
}

void Preferences::changed()
{
    if (m_loading)
        return;
    ++m_version;
    // Encoding fails only for numbers JSON cannot hold; the change still counts.
    if (const auto bytes = snapshot().encode()) {
        keepBadFile();
        AtomicFile::write(filePath(), *bytes);
    }
    emit versionChanged(m_version);
    QMetaObject::invokeMethod(this, [this] {
        // The mode as it is when this runs, not when it was queued.
        Appearance::shared().setForced(forcedScheme(m_mode));
        WindowRedraw::all();
        Notifications::shared().send(Notifications::Name::ThemeChanged);
    }, Qt::QueuedConnection);
}

void Preferences::keepBadFile()
{
    const QString bad = filePath() + QStringLiteral(".bad");
    if (std::exchange(m_moveBadFile, false)) {
        // Moved rather than copied: it may be far too large to read.
        std::rename(QFile::encodeName(filePath()).constData(), QFile::encodeName(bad).constData());
        return;
    }
    if (!m_badFile)
        return;
    // A hand edit gone wrong still holds the user's themes and shortcut.
    AtomicFile::write(bad, *m_badFile);
    m_badFile.reset();
}

Preferences::Saved Preferences::snapshot() const
{
    Saved saved;
    saved.mode = m_mode;
    saved.light = m_lightName;
    saved.dark = m_darkName;
    saved.themes = m_custom;
    saved.answerColumn = m_defaults.number(answerColumnKey);
    saved.hotkey = m_hotkey;
    saved.windowSize = m_windowSize;
    saved.systemCursorHelpers = m_systemCursorHelpers;
    saved.cursorHops = m_cursorHops;
    saved.fontSize = m_fontSize;
    saved.stayInBackground = m_stayInBackground;
    saved.lineNumbers = m_lineNumbers;
    saved.italicComments = m_italicComments;
    saved.autoSubtotals = m_autoSubtotals;
    saved.themeSwitch = m_themeSwitch;
    saved.onTop = m_onTop;
    saved.openInBrowser = m_openInBrowser;
    saved.nameSign = Syntax::rawValue(m_nameSign);
    return saved;
}

void Preferences::apply(const Saved& saved, bool column)
{
    // Every observer runs, but the file is written once, at the end.
    m_loading = true;
    setMode(saved.mode);
    QList<Theme> themes = saved.themes;
    themes.removeIf([](const Theme& theme) { return isBuiltIn(theme.name); });
    setCustom(themes);
    setLightName(saved.light);
    setDarkName(saved.dark);
    setHotkey(saved.hotkey);
    if (saved.windowSize)
        setWindowSize(*saved.windowSize);
    setSystemCursorHelpers(saved.systemCursorHelpers.value_or(false));
    setCursorHops(saved.cursorHops.value_or(true));
    setStayInBackground(saved.stayInBackground.value_or(true));
    setLineNumbers(saved.lineNumbers.value_or(LineNumbers::Off));
    setItalicComments(saved.italicComments.value_or(false));
    setAutoSubtotals(saved.autoSubtotals.value_or(true));
    setThemeSwitch(saved.themeSwitch.value_or(true));
    setOnTop(saved.onTop.value_or(false));
    setOpenInBrowser(saved.openInBrowser.value_or(false));
    // Only ":" and "=" name another sign; anything else is the usual ":=".
    Syntax::Sign sign = Syntax::Sign::Define;
    if (saved.nameSign == QLatin1String(":"))
        sign = Syntax::Sign::Colon;
    else if (saved.nameSign == QLatin1String("="))
        sign = Syntax::Sign::Equals;
    setNameSign(sign);
    setFontSize(std::clamp(saved.fontSize.value_or(defaultFontSize), smallestFontSize, largestFontSize));
    m_loading = false;
    if (column) {
        if (saved.answerColumn)
            m_defaults.setNumber(answerColumnKey, *saved.answerColumn);
        else
            m_defaults.remove(answerColumnKey);
    }
    changed();
}

Theme Preferences::theme(bool dark) const
{
    const QString& name = dark ? m_darkName : m_lightName;
    for (const QList<Theme>* themes : {&Theme::builtIn(), &m_custom})
        for (const Theme& theme : *themes)
            if (theme.name == name)
                return theme;
    return builtInNamed(dark ? darkDefault : lightDefault);
}

bool Preferences::isBuiltIn(const QString& name)
{
    return indexOf(Theme::builtIn(), name).has_value();
}

Theme Preferences::duplicate(const Theme& theme)
{
    const auto taken = [this](const QString& name) {
        return isBuiltIn(name) || indexOf(m_custom, name).has_value();
    };
    QString name = theme.name + QStringLiteral(" Copy");
    for (int n = 2; taken(name); ++n)
        name = theme.name + QStringLiteral(" Copy ") + QString::number(n);
    Theme copy = theme;
    copy.name = name;
    QList<Theme> themes = m_custom;
    themes.append(copy);
    setCustom(themes);
    return copy;
}

void Preferences::update(const Theme& theme, const QString& from)
{
    const auto index = indexOf(m_custom, from);
    if (!index)
        return;
    QList<Theme> themes = m_custom;
    themes[*index] = theme;
    setCustom(themes);
    if (m_lightName == from)
        setLightName(theme.name);
    if (m_darkName == from)
        setDarkName(theme.name);
}

void Preferences::deleteTheme(const QString& name)
{
    QList<Theme> themes = m_custom;
    themes.removeIf([&](const Theme& t) { return t.name == name; });
    setCustom(themes);
    if (m_lightName == name)
        setLightName(lightDefault);
    if (m_darkName == name)
        setDarkName(darkDefault);
}

void Preferences::exportFile()
{
    if (!m_dialogs)
        return;
    const auto location = m_dialogs->exportLocation(QStringLiteral("reckonette Settings.json"));
    if (!location || location->isEmpty())
        return;
    if (const auto bytes = snapshot().encode())
        AtomicFile::write(*location, *bytes);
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
    const QString name = QFileInfo(*location).fileName();
    switch (contents.status) {
    case DataFile::Status::Read:
        break;
    case DataFile::Status::NotAFile:
        m_dialogs->alert(QStringLiteral("That isn't a file reckonette can read"), name);
        return;
    case DataFile::Status::TooLarge:
        m_dialogs->alert(QStringLiteral("That file is too large to be reckonette settings"), name);
        return;
    case DataFile::Status::Missing:
    case DataFile::Status::Unreadable:
        return;
    }
    const auto saved = Saved::decode(contents.bytes);
    if (!saved) {
        m_dialogs->alert(QStringLiteral("That file isn't reckonette settings"), name);
        return;
    }
    apply(*saved, true);
}
