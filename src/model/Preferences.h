// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Syntax.h"
#include "model/Shortcut.h"
#include "model/Theme.h"

#include <QByteArray>
#include <QList>
#include <QObject>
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

    // The record of the settings file and of an exported settings file; its
    // fields are the file's keys. Optional fields are absent from the file
    // when unset.
    struct Saved {
        Mode mode = Mode::System;
        QString light;
        QString dark;
        QList<Theme> themes;
        std::optional<double> answerColumn;
        std::optional<Shortcut> hotkey;
        std::optional<QSizeF> windowSize;
        std::optional<bool> systemCursorHelpers;
        std::optional<bool> cursorHops;
        std::optional<double> fontSize;
        std::optional<bool> stayInBackground;
        std::optional<LineNumbers> lineNumbers;
        std::optional<bool> italicComments;
        std::optional<bool> autoSubtotals;
        std::optional<bool> themeSwitch;
        std::optional<bool> onTop;
        std::optional<bool> openInBrowser;
        std::optional<QString> nameSign;   // free text; only applying reads it as a sign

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

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    QString lightName() const { return m_lightName; }
    void setLightName(const QString& name);
    QString darkName() const { return m_darkName; }
    void setDarkName(const QString& name);
    const QList<Theme>& custom() const { return m_custom; }
    void setCustom(const QList<Theme>& themes);
    std::optional<Shortcut> hotkey() const { return m_hotkey; }
    void setHotkey(const std::optional<Shortcut>& shortcut);
    // As stored; the window clamps it where it is used.
    QSizeF windowSize() const { return m_windowSize; }
    void setWindowSize(const QSizeF& size);
    bool systemCursorHelpers() const { return m_systemCursorHelpers; }
    void setSystemCursorHelpers(bool on);
    bool cursorHops() const { return m_cursorHops; }
    void setCursorHops(bool on);
    bool stayInBackground() const { return m_stayInBackground; }
    void setStayInBackground(bool on);
    LineNumbers lineNumbers() const { return m_lineNumbers; }
    void setLineNumbers(LineNumbers lineNumbers);
    bool italicComments() const { return m_italicComments; }
    void setItalicComments(bool on);
    bool autoSubtotals() const { return m_autoSubtotals; }
    void setAutoSubtotals(bool on);
    bool themeSwitch() const { return m_themeSwitch; }
    void setThemeSwitch(bool on);
    bool onTop() const { return m_onTop; }
    void setOnTop(bool on);
    bool openInBrowser() const { return m_openInBrowser; }
    void setOpenInBrowser(bool on);
    Syntax::Sign nameSign() const { return m_nameSign; }
    void setNameSign(Syntax::Sign sign);
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size);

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
    void changed();
    void apply(const Saved& saved, bool column);
    void keepBadFile();

    Mode m_mode = Mode::System;
    QString m_lightName = QStringLiteral("reckonette Light");
    QString m_darkName = QStringLiteral("Catppuccin Mocha");
    QList<Theme> m_custom;
    std::optional<Shortcut> m_hotkey;
    QSizeF m_windowSize = defaultWindowSize;
    bool m_systemCursorHelpers = false;
    bool m_cursorHops = true;
    bool m_stayInBackground = true;
    LineNumbers m_lineNumbers = LineNumbers::Off;
    bool m_italicComments = false;
    bool m_autoSubtotals = true;
    bool m_themeSwitch = true;
    bool m_onTop = false;
    bool m_openInBrowser = false;
    Syntax::Sign m_nameSign = Syntax::Sign::Define;
    double m_fontSize = defaultFontSize;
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
};
