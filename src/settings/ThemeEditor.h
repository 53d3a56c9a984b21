// SPDX-License-Identifier: MIT
#pragma once

#include "model/Theme.h"

#include <QList>
#include <QWidget>

#include <functional>

class FlatButton;
class Toggle;
class FlatField;
class Preferences;
class Preview;
class Swatch;

// Edits one of the user's themes in place: its preview, its name, a swatch
// per colour and whether it is dark. Every colour and the darkness are
// written to the settings at once; the name is the settings page's to
// apply, on Return in the field or on "Done". It shows the theme as stored:
// the page hands it the stored theme after every change.
class ThemeEditor : public QWidget {
    Q_OBJECT
public:
    ThemeEditor(Preferences& preferences, QWidget* parent = nullptr);

    const Theme& theme() const { return m_theme; }
    void setTheme(const Theme& theme);
    // Shows the typed name; emits nothing.
    void setName(const QString& name);

    FlatField* nameField() const { return m_name; }
    Swatch* swatch(int role) const { return m_swatches.value(role); }
    Toggle* darkToggle() const { return m_dark; }
    FlatButton* doneButton() const { return m_done; }
    Preview* preview() const { return m_preview; }

signals:
    void nameEdited(const QString& name);
    // Return in the name field.
    void renameRequested();
    // "Done": rename, then close.
    void doneRequested();

private:
    // Stores the theme with one change made to a copy of it.
    void store(const std::function<void(Theme&)>& change);

    Preferences& m_preferences;
    Theme m_theme;
    Preview* m_preview;
    FlatField* m_name;
    QList<Swatch*> m_swatches;
    Toggle* m_dark;
    FlatButton* m_done;
};
