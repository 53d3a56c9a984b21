// SPDX-License-Identifier: MIT
#include "app/SheetDialogBoxes.h"

#include "app/Alert.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace {

// Both file dialogs below start here. writableLocation() names the Documents folder without
// creating it, so a missing one gives way to the home folder.
QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

bool SheetDialogBoxes::confirm(const Question& question)
{
    const std::unique_ptr<QMessageBox> box = Alert::make(question.message, question.informativeText);
    QPushButton* destroy = box->addButton(question.destructiveButton, QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(question.cancelButton, QMessageBox::RejectRole);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // A focused auto-default button takes Return ahead of the default one, so the focus has to sit
    // on Cancel as well.
    cancel->setFocus();
    // Runs an event loop of its own until the box closes. With custom buttons its result says
    // nothing useful, so the clicked button is compared instead.
    box->exec();
    // Anything but the destructive button, the box ended from outside
    // included, is a no.
    return box->clickedButton() == destroy;
}

std::optional<QString> SheetDialogBoxes::exportLocation(const QString& proposedName)
{
    const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(),
                                                      QDir(startFolder()).filePath(proposedName),
                                                      QStringLiteral("Text (*.txt)"));
    // A cancelled dialog gives an empty path, which becomes none here.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> SheetDialogBoxes::exportFolder(const QString& acceptLabel)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDirectory(startFolder());
    dialog.setLabelText(QFileDialog::Accept, acceptLabel);
    // Cancelling and an empty selection both end as none, so constFirst() below has an element to
    // return.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void SheetDialogBoxes::beep()
{
    QApplication::beep();
}
