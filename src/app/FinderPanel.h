// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>
#include <QStringList>
#include <QWidget>

class FinderList;
class QStackedLayout;
class Sheet;
class SheetFinder;

// The finder's panel, which the sheet window lays over the sheet while the
// finder is open: the search row (magnifier, field, tabs), a rule, the list
// of sheets or the note in its place, and the key hints. It shows the
// finder's state and hands every action to it.
class FinderPanel : public QWidget {
    Q_OBJECT
public:
    // A new finder on the sheet and its panel, which owns it; the finder
    // takes the keys from now on and gives them back when the panel goes.
    static QWidget* open(Sheet& sheet, QWidget* parent);

    explicit FinderPanel(SheetFinder& finder, QWidget* parent = nullptr);

    static constexpr int searchHeight = 36;
    static constexpr int hintsHeight = 30;

    // The archive tab's label for that many archived sheets.
    static QString archiveTab(qsizetype archived);

    SheetFinder& finder() const { return m_finder; }
    QLineEdit& field() const { return *m_field; }
    QWidget& tabs() const { return *m_tabs; }
    FinderList& list() const { return *m_list; }
    // The note shown in place of an empty list, or "" while the list shows.
    QString note() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();
    void restyle();

    SheetFinder& m_finder;
    QLineEdit* m_field = nullptr;
    QWidget* m_tabs = nullptr;
    QWidget* m_search = nullptr;
    FinderList* m_list = nullptr;
    QWidget* m_note = nullptr;
    QStackedLayout* m_body = nullptr;
};

// The key hints under the finder's list, in the desktop's key names. Where
// the panel is too narrow for all of them, the least needed go first
// (export, then delete, archive, open); the view switch always stays.
namespace FinderHints {

struct Hint {
    QString keys;
    QString label;
};
QList<Hint> hints(bool inArchive);
// The hints that fit in `width`, in order.
QList<Hint> fitting(const QList<Hint>& hints, qreal width, const QFont& font);

} // namespace FinderHints
