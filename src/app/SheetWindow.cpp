// SPDX-License-Identifier: MIT
#include "app/SheetWindow.h"

#include "app/Application.h"
#include "app/SheetOpener.h"
#include "model/Fonts.h"
#include "model/Preferences.h"
#include "model/Sheet.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

SheetWindow::SheetWindow(Sheet& sheet, Preferences& preferences, QWidget* parent)
    : QWidget(parent, Qt::Window), m_sheet(sheet), m_preferences(preferences)
{
    setWindowTitle(QStringLiteral("reckonette"));
    setObjectName(QStringLiteral("sheet"));
    setMinimumSize(SheetOpener::minimumSize);

    m_text = new QPlainTextEdit(this);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    setFocusProxy(m_text);

    applyFont();
    showText();
    connect(&m_preferences, &Preferences::versionChanged, this, &SheetWindow::applyFont);
    connect(&m_sheet, &Sheet::textChanged, this, &SheetWindow::showText);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { m_sheet.setText(m_text->toPlainText()); });
    connect(m_text, &QPlainTextEdit::cursorPositionChanged, this,
            [this] { m_sheet.setCurrentLine(m_text->textCursor().blockNumber()); });

    auto* quit = new QAction(QStringLiteral("Quit"), this);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::ApplicationShortcut);
    connect(quit, &QAction::triggered, this, [] { Application::quit(); });
    addAction(quit);
    auto* quitCompletely = new QAction(QStringLiteral("Quit Completely"), this);
    quitCompletely->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Q));
    quitCompletely->setShortcutContext(Qt::ApplicationShortcut);
    connect(quitCompletely, &QAction::triggered, this, [this] {
        // Only where a plain quit would put the application away.
        if (m_preferences.hotkey() && m_preferences.stayInBackground())
            Application::quitCompletely();
    });
    addAction(quitCompletely);
}

void SheetWindow::showText()
{
    // An edit here comes back as the sheet's new text: leave the caret be.
    if (m_text->toPlainText() == m_sheet.text())
        return;
    const QSignalBlocker blocker(m_text);
    m_text->setPlainText(m_sheet.text());
}

void SheetWindow::applyFont()
{
    m_text->setFont(Fonts::font(m_preferences.fontSize()));
}
