// SPDX-License-Identifier: MIT
#include "app/SheetWindow.h"

#include "app/Application.h"
#include "app/SheetOpener.h"
#include "editor/Editor.h"
#include "model/Preferences.h"

#include <QAction>
#include <QVBoxLayout>

SheetWindow::SheetWindow(Sheet& sheet, Preferences& preferences, QWidget* parent)
    : QWidget(parent, Qt::Window), m_editor(new Editor(sheet, this))
{
    setWindowTitle(QStringLiteral("reckonette"));
    setObjectName(QStringLiteral("sheet"));
    setMinimumSize(SheetOpener::minimumSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
    setFocusProxy(m_editor);
    // The keys go to the sheet from the window's first showing.
    m_editor->setFocus();

    auto* quit = new QAction(QStringLiteral("Quit"), this);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::ApplicationShortcut);
    connect(quit, &QAction::triggered, this, [] { Application::quit(); });
    addAction(quit);
    auto* quitCompletely = new QAction(QStringLiteral("Quit Completely"), this);
    quitCompletely->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Q));
    quitCompletely->setShortcutContext(Qt::ApplicationShortcut);
    connect(quitCompletely, &QAction::triggered, this, [&preferences] {
        // Only where a plain quit would put the application away.
        if (preferences.hotkey() && preferences.stayInBackground())
            Application::quitCompletely();
    });
    addAction(quitCompletely);
}
