// SPDX-License-Identifier: MIT
#include "settings/SettingsDialogBoxes.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {

const QString jsonFiles = QStringLiteral("JSON (*.json)");

} // namespace

std::optional<QString> SettingsDialogBoxes::exportLocation(const QString& proposedName)
{
    QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(),
                                                QDir::home().filePath(proposedName), jsonFiles);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> SettingsDialogBoxes::importLocation()
{
    QString path = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QDir::homePath(), jsonFiles);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void SettingsDialogBoxes::alert(const QString& message, const QString& informativeText)
{
    QMessageBox box(QMessageBox::Warning, QString(), message, QMessageBox::Ok, QApplication::activeWindow());
    box.setInformativeText(informativeText);
    box.exec();
}
