// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class ColumnEdge;
class Editor;
class Footer;
class MainMenu;
class Preferences;
class Sheet;
class TitleBar;

// The window of the sheet, without the desktop's frame: the editor above
// the footer, the line at the answer column's edge over the editor, the
// finder's panel over both while the finder is open, and the window's own
// title strip over the top. Its edges resize it and its strip moves it.
class SheetWindow : public QWidget {
    Q_OBJECT
public:
    // The editor starts this far down; the strip over it is 2 pixels taller.
    static constexpr int contentTop = 28;
    static constexpr int findingFade = 150;   // ms, ease out

    // Makes the finder's panel each time the finder opens; the window owns
    // it and drops it once the finder has closed.
    using FinderMaker = std::function<QWidget*(Sheet& sheet, QWidget* parent)>;
    static void setFinderPanel(FinderMaker make);

    SheetWindow(Sheet& sheet, Preferences& preferences, QWidget* parent = nullptr);
    ~SheetWindow() override;

    Editor& editor() const { return *m_editor; }
    TitleBar& titleBar() const { return *m_titleBar; }
    Footer& footer() const { return *m_footer; }
    ColumnEdge& columnEdge() const { return *m_edge; }
    MainMenu& mainMenu() const { return *m_menu; }
    // The finder's panel while the finder shows, else null.
    QWidget* finderPanel() const { return m_finder; }

    // The answer column's width in this window.
    qreal column() const { return m_column; }
    // The area under the strip that the editor and footer share, and the
    // finder covers.
    QRect contentRect() const;

    // Opens the main menu under its button.
    void popUpMenu();
    // Empties the sheet through the editor, as one step that can be undone.
    void clearSheet();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    void followColumn();
    void followFinding();
    void showFinding(bool finding);
    void finderFaded();

    QPointer<Sheet> m_sheet;
    Editor* m_editor;
    Footer* m_footer;
    ColumnEdge* m_edge;
    TitleBar* m_titleBar;
    MainMenu* m_menu;
    qreal m_column = 0;

    QPointer<QWidget> m_finder;
    bool m_finderShown = false;
    bool m_findingQueued = false;
    QVariantAnimation m_finderFade;
};
