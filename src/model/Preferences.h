// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Syntax.h"
#include "model/Shortcut.h"
#include "model/Theme.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <array>
#include <optional>

class Defaults;
class SettingsDialogs;

// Every setting the user makes, kept in "settings.json" in the data folder.
// Assigning a setting, even to the value it has, runs its observer: the file
// is written again, `version` goes up and the change is announced (the
// appearance, a redraw of every window and "ReckonetteThemeChanged" on the
// next turn of the main thread's event loop). Main thread only.
class Preferences : public QObject {
    Q_OBJECT
public:
    enum class Mode { System, Light, Dark };
    enum class LineNumbers { Off, Hover, Always };

    static constexpr std::array<Mode, 3> allModes = {Mode::System, Mode::Light, Mode::Dark};
    static constexpr std::array<LineNumbers, 3> allLineNumbers = {LineNumbers::Off, LineNumbers::Hover,
                                                                  LineNumbers::Always};
    static QString text(Mode mode);
    static QString text(LineNumbers lineNumbers);
    static std::optional<Mode> modeFromText(QStringView text);
    static std::optional<LineNumbers> lineNumbersFromText(QStringView text);

    static constexpr QSizeF defaultWindowSize{412, 296};
    static constexpr double defaultFontSize = 13;
    static constexpr double smallestFontSize = 9;
    static constexpr double largestFontSize = 32;

    // Every setting, each initialised to its default. The table in
    // PreferencesTable.cpp gives each its key in the file, what it accepts
    // and what its change sets off; adding a setting is a field here, a row
    // there and its accessors below.
    struct Values {
        Mode mode = Mode::System;
        QString lightName = QStringLiteral("reckonette Light");
        QString darkName = QStringLiteral("Catppuccin Mocha");
        QList<Theme> custom;
        std::optional<Shortcut> hotkey;
        QSizeF windowSize = defaultWindowSize;
        bool systemCursorHelpers = false;
        bool cursorHops = true;
        bool stayInBackground = true;
        LineNumbers lineNumbers = LineNumbers::Off;
        bool italicComments = false;
        bool autoSubtotals = true;
        bool themeSwitch = true;
        bool onTop = false;
        bool openInBrowser = false;
        Syntax::Sign nameSign = Syntax::Sign::Define;
        double fontSize = defaultFontSize;

        friend bool operator==(const Values&, const Values&) = default;
    };

    // The record of the settings file and of an exported settings file.
    // Unlike the file it holds a value for every key: one the file lacks
    // holds its default, and the naming sign is already read as a sign.
    struct Saved {
        Values values;
        // Keys the file lacks whose setting applying leaves as it is.
        QSet<QString> leftAlone;
        // A copy of the sheet's answer-column width, kept in the user
        // defaults rather than here; none when that holds no number.
        std::optional<double> answerColumn;

        // UTF-8 JSON, indented, the keys of every object in ascending order;
        // none when a number cannot be written in JSON (not finite).
        std::optional<QByteArray> encode() const;
        // None for anything but one such object: a required key missing, a
        // value of the wrong type, a mode or line-number text that names no
        // case. A missing or null optional key is absent; unknown keys are
        // ignored.
        static std::optional<Saved> decode(const QByteArray& bytes);

        friend bool operator==(const Saved&, const Saved&) = default;
    };

    // The application's one instance on the data folder, created on first
    // use; the application takes it at start before anything reads a setting.
    static Preferences& shared();

    // Reads "settings.json" in `dataFolder`; only a readable record is
    // applied (which registers its shortcut and rewrites the file).
    Preferences(const QString& dataFolder, Defaults& defaults, QObject* parent = nullptr);
    ~Preferences() override;

    QString filePath() const;

    // Each setter keeps what the setting accepts: a text size outside its
    // range is brought into it, a value the setting cannot hold (a number
    // that is not finite, a case that does not exist) is refused and
    // nothing happens. Any other assignment, even of the value already
    // held, runs the setting's observer and writes the file.
    Mode mode() const { return m_values.mode; }
    void setMode(Mode mode) { set(&Values::mode, mode); }
    QString lightName() const { return m_values.lightName; }
    void setLightName(const QString& name) { set(&Values::lightName, name); }
    QString darkName() const { return m_values.darkName; }
    void setDarkName(const QString& name) { set(&Values::darkName, name); }
    const QList<Theme>& custom() const { return m_values.custom; }
    // Themes bearing a built-in theme's name are dropped.
    void setCustom(const QList<Theme>& themes) { set(&Values::custom, themes); }
    std::optional<Shortcut> hotkey() const { return m_values.hotkey; }
    void setHotkey(const std::optional<Shortcut>& shortcut) { set(&Values::hotkey, shortcut); }
    // As stored; the window clamps it where it is used.
    QSizeF windowSize() const { return m_values.windowSize; }
    void setWindowSize(const QSizeF& size) { set(&Values::windowSize, size); }
    bool systemCursorHelpers() const { return m_values.systemCursorHelpers; }
    void setSystemCursorHelpers(bool on) { set(&Values::systemCursorHelpers, on); }
    bool cursorHops() const { return m_values.cursorHops; }
    void setCursorHops(bool on) { set(&Values::cursorHops, on); }
    bool stayInBackground() const { return m_values.stayInBackground; }
    void setStayInBackground(bool on) { set(&Values::stayInBackground, on); }
    LineNumbers lineNumbers() const { return m_values.lineNumbers; }
    void setLineNumbers(LineNumbers lineNumbers) { set(&Values::lineNumbers, lineNumbers); }
    bool italicComments() const { return m_values.italicComments; }
    void setItalicComments(bool on) { set(&Values::italicComments, on); }
    bool autoSubtotals() const { return m_values.autoSubtotals; }
    void setAutoSubtotals(bool on) { set(&Values::autoSubtotals, on); }
    bool themeSwitch() const { return m_values.themeSwitch; }
    void setThemeSwitch(bool on) { set(&Values::themeSwitch, on); }
    bool onTop() const { return m_values.onTop; }
    void setOnTop(bool on) { set(&Values::onTop, on); }
    bool openInBrowser() const { return m_values.openInBrowser; }
    void setOpenInBrowser(bool on) { set(&Values::openInBrowser, on); }
    Syntax::Sign nameSign() const { return m_values.nameSign; }
    void setNameSign(Syntax::Sign sign) { set(&Values::nameSign, sign); }
    double fontSize() const { return m_values.fontSize; }
    void setFontSize(double size) { set(&Values::fontSize, size); }
    // What the menu, the text-size keys, the settings page and the demo do:
    // whole points up or down, held within the range; back to the default.
    void stepFontSize(int points) { setFontSize(fontSize() + points); }
    void resetFontSize() { setFontSize(defaultFontSize); }

    // Goes up by one with every saved change; views re-render on it.
    int version() const { return m_version; }

    // The theme worn under the dark or the light appearance: the first
    // built-in or user theme of the chosen name, else a copy of the default.
    Theme theme(bool dark) const;
    static bool isBuiltIn(const QString& name);
    // Adds a copy under the first free name ("<name> Copy", "<name> Copy 2",
    // ...) to the user's themes and gives it.
    Theme duplicate(const Theme& theme);
    // Replaces the user's theme called `from` in place; the light and dark
    // choices follow a rename. Nothing happens for built-in or unknown names.
    void update(const Theme& theme, const QString& from);
    // Removes the user's themes called `name`; a choice of that name goes
    // back to its default.
    void deleteTheme(const QString& name);

    // The panels that export and import use; none makes both do nothing.
    void setDialogs(SettingsDialogs* dialogs) { m_dialogs = dialogs; }
    // Asks for a place and writes the same bytes as "settings.json" there.
    void exportFile();
    // Asks for a file and applies it; a file that is not settings, is no
    // regular file or is too large to be settings shows an alert and changes
    // nothing.
    void importFile();

    Saved snapshot() const;

signals:
    void versionChanged(int version);

private:
    // One row of the settings table.
    template <typename T>
    struct Entry;
    static const auto& table();

    // Keeps what the setting's row accepts and runs its observer.
    template <typename T>
    void set(T Values::*field, const T& value);
    template <typename T>
    void assign(const Entry<T>& entry, const T& value);
    void changed();
    void apply(const Saved& saved, bool column);
    void keepBadFile();

    Values m_values;
    int m_version = 0;
    bool m_loading = false;

    QString m_folder;
    Defaults& m_defaults;
    SettingsDialogs* m_dialogs = nullptr;
    // The bytes of a settings file that could not be read as settings, kept
    // aside once before the first write replaces them.
    std::optional<QByteArray> m_badFile;
    // The settings file could not be read at all (too large, or not ours to
    // read): it is moved aside the same way.
    bool m_moveBadFile = false;
    // The last write of the settings file failed: the log has said so.
    bool m_writeFailed = false;
};
