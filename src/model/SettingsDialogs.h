// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

// The panels and the alert behind exporting and importing the settings. The
// settings window supplies real ones; tests supply scripted answers.
class SettingsDialogs {
public:
    virtual ~SettingsDialogs() = default;

    // A save panel for a JSON file proposing `proposedName`; none when the
    // user cancels.
    virtual std::optional<QString> exportLocation(const QString& proposedName) = 0;
    // An open panel for one JSON file; none when the user cancels.
    virtual std::optional<QString> importLocation() = 0;
    // An alert with one default button.
    virtual void alert(const QString& message, const QString& informativeText) = 0;
};
