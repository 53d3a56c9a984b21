// SPDX-License-Identifier: MIT
#include "app/SheetWindow.h"

#include "app/Application.h"
#include "app/ColumnEdge.h"
#include "app/Footer.h"
#include "app/IconButton.h"
#include "app/MainMenu.h"
#include "app/SettingsWindow.h"
#include "app/SheetOpener.h"
#include "app/TitleBar.h"
#include "app/WindowFrame.h"
#include "editor/Editor.h"
#include "editor/Look.h"
#include "editor/Motion.h"
#include "editor/SheetTextView.h"
#include "model/Preferences.h"
#include "model/Sheet.h"

#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QPainter>
#include <QTextCursor>
#include <QTimer>

#include <chrono>

namespace {

// Builds the sheet's window and keeps its parts in step with the sheet, the preferences and the
// window's size. Each resize runs layOut(), which places the parts and ends in followColumn();
// changes of the sheet's widths or of the preferences go to followColumn() directly. A change of
// the finding state passes through followFinding() to showFinding(), which makes or fades the
// panel, and finderFaded() settles it at the end. The maker kept here is shared by every window
// and must be set before a finder opens, or no panel appears.
SheetWindow::FinderMaker& finderPanelMaker()
{
    static SheetWindow::FinderMaker make;
    return make;
}

} // namespace

void SheetWindow::setFinderPanel(FinderMaker make)
{
    // Read afresh at each opening, so a new maker leaves a panel that is already open as it is.
    finderPanelMaker() = std::move(make);
}

// Child widgets stack in the order they are made, which follows the member declarations: the edge
// line comes after the editor and so lies over it.
SheetWindow::SheetWindow(Sheet& sheet, Preferences& preferences, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_sheet(&sheet)
    , m_editor(new Editor(sheet, this))
    , m_footer(new Footer(sheet, this))
    , m_edge(new ColumnEdge(this))
    , m_titleBar(new TitleBar(sheet, preferences, this))
{
    setWindowTitle(QStringLiteral("reckonette"));
    setObjectName(QStringLiteral("sheet"));
    setMinimumSize(SheetOpener::minimumSize);
    setFocusProxy(m_editor);
    // The keys go to the sheet from the window's first showing.
    m_editor->setFocus();

    MainMenu::Handlers handlers;
    handlers.settings = [] { SettingsWindow::show(true); };
    handlers.quit = [] { Application::quit(); };
    handlers.quitCompletely = [] { Application::quitCompletely(); };
    handlers.clearSheet = [this] { clearSheet(); };
    m_menu = new MainMenu(sheet, preferences, std::move(handlers), this);
    // The menu's keys work here and in the settings window.
    addActions(m_menu->keyedActions());
    SettingsWindow::setActions(m_menu->keyedActions());
    auto* menuKey = new QAction(this);
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    connect(menuKey, &QAction::triggered, this, &SheetWindow::popUpMenu);
    addAction(menuKey);
    connect(m_titleBar->menuButton(), &QAbstractButton::clicked, this, &SheetWindow::popUpMenu);

    // Each of these can change the column's width or whether its edge line shows, and
    // followColumn() works both out from scratch, so their order does not matter.
    for (auto signal : {&Sheet::widestChanged, &Sheet::edgeHotChanged, &Sheet::columnChanged,
                        &Sheet::answersHiddenChanged})
        connect(&sheet, signal, this, &SheetWindow::followColumn);
    // The text size moves the column's smallest width and its default.
    connect(&preferences, &Preferences::versionChanged, this, &SheetWindow::followColumn);

    connect(&sheet, &Sheet::findingChanged, this, &SheetWindow::followFinding);
    m_finderFade.setEasingCurve(QEasingCurve::OutQuad);
    connect(&m_finderFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (m_finder)
            if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_finder->graphicsEffect()))
                effect->setOpacity(v.toReal());
    });
    connect(&m_finderFade, &QVariantAnimation::finished, this, &SheetWindow::finderFaded);

    // The native window exists from here on: its edges resize it.
    winId();
    new ResizeEdges(this);
    new KeptPlace(this);
    layOut();
    // A sheet that is already finding sends no change to a window built later, so the panel is
    // opened here.
    if (sheet.finding())
        followFinding();
}

SheetWindow::~SheetWindow()
{
    // The settings window keeps no actions of a window that is gone.
    SettingsWindow::setActions({});
}

QRect SheetWindow::contentRect() const
{
    // At the minimum height of 260 this is 232 pixels tall, starting at 28.
    return QRect(0, contentTop, width(), height() - contentTop);
}

void SheetWindow::layOut()
{
    const QRect content = contentRect();
    const QRect editorArea(content.left(), content.top(), content.width(), content.height() - Footer::height);
    m_editor->setGeometry(editorArea);
    // QRect::bottom() is the last row inside: an editor area starting at 28 and 200 tall ends at
    // 227, and the footer begins at 228 with no gap or overlap.
    m_footer->setGeometry(content.left(), editorArea.bottom() + 1, content.width(), Footer::height);
    m_titleBar->setGeometry(0, 0, width(), TitleStrip::height);
    if (m_finder)
        m_finder->setGeometry(content);
    // After the editor has its geometry, because the edge line is placed from it.
    followColumn();
    // The strip reaches 2 pixels into the content area, so it has to stay above the editor and the
    // finder's panel.
    m_titleBar->raise();
}

void SheetWindow::followColumn()
{
    // The preferences can still report a change when the sheet is gone; the guarded pointer is
    // null then.
    if (!m_sheet)
        return;
    const Sheet& sheet = *m_sheet;
    m_column = Look::columnWidth(sheet, width());
    m_edge->place(m_editor->geometry(), m_column);
    m_edge->setHot(sheet.edgeHot());
    // A hot edge stays shown even when nothing overflows the column.
    m_edge->setShown(ColumnEdge::overflows(sheet.widest(), m_column, sheet.answersHidden()) || sheet.edgeHot());
    m_footer->setColumn(m_column);
}

void SheetWindow::followFinding()
{
    // Opened at once, so keys typed right after the shortcut reach the
    // finder's field and not the sheet.
    if (m_sheet && m_sheet->finding() && !m_finderShown && !m_findingQueued) {
        showFinding(true);
        return;
    }
    // Otherwise decided once the turn is over: a quick close and reopen
    // within one turn (deleting a sheet from the finder) keeps the finder
    // as it is.
    if (std::exchange(m_findingQueued, true))
        return;
    // For a close and reopen in one turn, the close queues this check and the reopen finds it
    // queued; by the time it runs, finding() equals m_finderShown again and the panel is left
    // alone.
    QTimer::singleShot(0, this, [this] {
        m_findingQueued = false;
        if (m_sheet && m_sheet->finding() != m_finderShown)
            showFinding(m_sheet->finding());
    });
}

void SheetWindow::showFinding(bool finding)
{
    // Set before the fade begins: finderFaded() reads it to choose between keeping and deleting
    // the panel. It becomes true even when no panel can be made.
    m_finderShown = finding;
    m_finderFade.stop();
    if (finding) {
        // A panel still fading out is replaced by a new one rather than revived. The guarded
        // pointer turns null by itself, also when the maker is missing.
        delete m_finder;
        const FinderMaker& make = finderPanelMaker();
        if (!make || !m_sheet)
            return;
        m_finder = make(*m_sheet, this);
        if (!m_finder)
            return;
        m_finder->setGeometry(contentRect());
        m_titleBar->raise();
    }
    if (!m_finder)
        return;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_finder->graphicsEffect());
    // There is no effect on a new panel, which starts at 0, nor on one in full view, whose effect
    // finderFaded() removed and which starts at 1. A panel closed while fading in keeps its
    // effect.
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_finder);
        effect->setOpacity(finding ? 0 : 1);
        m_finder->setGraphicsEffect(effect);
    }
    // A child made after its parent was shown stays hidden until it is shown itself.
    if (finding)
        m_finder->show();
    const int duration = Motion::ms(std::chrono::milliseconds(findingFade));
    if (duration <= 0) {
        effect->setOpacity(finding ? 1 : 0);
        finderFaded();
        return;
    }
    // Starting from the present opacity avoids a jump: a panel closed at 0.4 fades from 0.4 to 0.
    m_finderFade.setStartValue(effect->opacity());
    m_finderFade.setEndValue(finding ? 1.0 : 0.0);
    m_finderFade.setDuration(duration);
    m_finderFade.start();
}

// Ends both directions, called by the animation or directly when there is no fade. Removing the
// effect also deletes it, so callers must not use their pointer to it afterwards.
void SheetWindow::finderFaded()
{
    if (!m_finder)
        return;
    // A panel in full view draws without the effect's extra pass.
    if (m_finderShown)
        m_finder->setGraphicsEffect(nullptr);
    else
        delete m_finder;
}

void SheetWindow::popUpMenu()
{
    QMenu* menu = m_menu->menu();
    if (menu->isVisible())
        return;
    // Under the button, its right edge on the button's.
    const QWidget* button = m_titleBar->menuButton();
    // popup() takes the menu's top left corner, so its width is subtracted: with the button's
    // right edge at 900 and a menu 220 wide, it opens at 680.
    const QPoint corner = button->mapToGlobal(QPoint(button->width(), button->height() + 2));
    menu->popup(corner - QPoint(menu->sizeHint().width(), 0));
}

void SheetWindow::clearSheet()
{
    SheetTextView& view = m_editor->textView();
    if (view.document()->isEmpty())
        return;
    // Edited through a cursor because QTextDocument::clear() would drop the undo history. An empty
    // document returned above, so it gains no undo step.
    QTextCursor cursor(view.document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

void SheetWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Look::paper());
}

void SheetWindow::resizeEvent(QResizeEvent*)
{
    layOut();
}
