// SPDX-License-Identifier: MIT
#pragma once

#include "model/SettingsDialogs.h"

// Exporting and importing the settings through the desktop's file dialogs,
// and the alert for a file that is not settings.
class SettingsDialogBoxes : public SettingsDialogs {
public:
    std::optional<QString> exportLocation(const QString& proposedName) override;
    std::optional<QString> importLocation() override;
    void alert(const QString& message, const QString& informativeText) override;
};
