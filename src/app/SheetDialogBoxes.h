// SPDX-License-Identifier: MIT
#pragma once

#include "model/SheetDialogs.h"

// The sheet's questions as the desktop's dialogs: a message box before a
// delete, a save dialog for one exported sheet, a folder dialog for all of
// them, and the desktop's beep.
class SheetDialogBoxes : public SheetDialogs {
public:
    // A delete asks with Cancel as the default and the Escape button: a
    // Return typed out of habit deletes nothing.
    bool confirm(const Question& question) override;
    std::optional<QString> exportLocation(const QString& proposedName) override;
    std::optional<QString> exportFolder(const QString& acceptLabel) override;
    void beep() override;
};
