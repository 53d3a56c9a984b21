// SPDX-License-Identifier: MIT
// A plain window holding the editor on the current sheet, for trying the
// editor by hand until the application's own window embeds it:
//   editor_harness [width height]
#include "editor/Editor.h"
#include "model/Appearance.h"
#include "model/Fonts.h"
#include "model/Sheet.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Fonts::registerFiles();
    if (const auto scheme = Appearance::fromEnvironment())
        Appearance::shared().setForced(scheme);
    Sheet sheet;
    Editor editor(sheet);
    editor.setWindowTitle(QStringLiteral("reckonette"));
    const QStringList args = app.arguments();
    editor.resize(args.size() > 2 ? args.at(1).toInt() : 412, args.size() > 2 ? args.at(2).toInt() : 296);
    editor.show();
    const int status = app.exec();
    sheet.saveNow();
    return status;
}
