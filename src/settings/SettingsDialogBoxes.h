// SPDX-License-Identifier: MIT
#pragma once

#include "model/SettingsDialogs.h"

#include <QPointer>
#include <QWidget>

// Exporting and importing the settings through the desktop's file dialogs,
// and the alert for a file that is not settings.
class SettingsDialogBoxes : public SettingsDialogs {
public:
    // The window the panels and the alert belong to: the settings page's.
    // Without one, the window in front.
    void setWindow(QWidget* window) { m_window = window; }

    std::optional<QString> exportLocation(const QString& proposedName) override;
    std::optional<QString> importLocation() override;
    void alert(const QString& message, const QString& informativeText) override;

private:
    QWidget* owner() const;

    QPointer<QWidget> m_window;
};
