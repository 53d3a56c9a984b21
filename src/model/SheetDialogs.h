// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

// The alert, the panels and the beep behind deleting and exporting sheets.
// The application supplies real ones; tests supply scripted answers.
class SheetDialogs {
public:
    virtual ~SheetDialogs() = default;

    // What a modal alert asks before something that cannot be undone.
    struct Question {
        QString message;
        QString informativeText;
        QString destructiveButton;   // first button, marked as destructive
        QString cancelButton;
    };
    // True only when the user chose the destructive button; Escape, closing
    // the alert and the cancel button all mean no.
    virtual bool confirm(const Question& question) = 0;

    // A save panel for a plain-text file proposing `proposedName`; the path
    // chosen, none when the user cancels.
    virtual std::optional<QString> exportLocation(const QString& proposedName) = 0;
    // A panel that chooses one folder (new folders may be made in it) and
    // whose confirming button reads `acceptLabel`; none when the user cancels.
    virtual std::optional<QString> exportFolder(const QString& acceptLabel) = 0;

    // The system's alert sound.
    virtual void beep() = 0;
};
