// SPDX-License-Identifier: MIT
#include "settings/SettingsDialogBoxes.h"

#include "app/Alert.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// Asks for the settings file's place and shows alerts, each as a modal box over the owner window;
// a cancelled file dialog comes back as no value.
const QString jsonFiles = QStringLiteral("JSON (*.json)");

} // namespace

QWidget* SettingsDialogBoxes::owner() const
{
    // Once a panel has closed, no window may be active for a moment.
    return m_window ? m_window->window() : QApplication::activeWindow();
}

std::optional<QString> SettingsDialogBoxes::exportLocation(const QString& proposedName)
{
    QString path = QFileDialog::getSaveFileName(owner(), QString(),
                                                QDir::home().filePath(proposedName), jsonFiles);
    // Qt returns an empty path when the dialog is cancelled.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> SettingsDialogBoxes::importLocation()
{
    QString path = QFileDialog::getOpenFileName(owner(), QString(), QDir::homePath(), jsonFiles);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void SettingsDialogBoxes::alert(const QString& message, const QString& informativeText)
{
    const std::unique_ptr<QMessageBox> box = Alert::make(message, informativeText, owner());
    box->setStandardButtons(QMessageBox::Ok);
    // Blocks until the box is dismissed; the box is freed on return.
    box->exec();
}
