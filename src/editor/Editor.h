// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <optional>
#include <utility>

class Sheet;
class SheetTextView;

// The sheet editor as the sheet window embeds it: the sheet's text view,
// kept in step with the sheet model both ways. While the user types and
// moves the caret it is the only writer of the sheet's text and current
// line; a text the model gets from elsewhere (another sheet opened, a new
// sheet, the demo) is loaded into the view. It follows the model's answers,
// names, answer column and finder by itself; the window only places it.
class Editor : public QWidget {
    Q_OBJECT
public:
    explicit Editor(Sheet& sheet, QWidget* parent = nullptr);
    ~Editor() override;

    SheetTextView& textView() const { return *m_view; }

    // RECKONETTE_SELECT: the location and length of a selection, two whole
    // decimal numbers among pieces separated by ","; empty pieces and
    // pieces that are not numbers are skipped. None unless exactly two remain.
    static std::optional<std::pair<qint64, qint64>> selectionRequest(QStringView value);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Selects what RECKONETTE_SELECT asked for, once.
    void selectRequested();
    void edited();
    void sheetTextChanged();
    void namesChanged();
    void findingChanged();
    // Writes the caret's line into the sheet.
    void followCursor();
    void setUp();

    QPointer<Sheet> m_sheet;
    SheetTextView* m_view = nullptr;
    bool m_finding = false;
    // The sheet's text holds characters the view shows otherwise ("\r\n"
    // line ends): the next edit writes the whole text in the view's form.
    bool m_rewrite = false;
    bool m_writing = false;   // the view's text is on its way to the sheet
    std::optional<std::pair<qint64, qint64>> m_selection;   // asked for, not made yet
};
