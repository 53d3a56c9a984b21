// SPDX-License-Identifier: MIT
#pragma once

#include "model/Theme.h"

#include <QWidget>

class Preferences;

// A miniature sheet in a theme's colours, whatever theme the windows wear:
// a comment and three lines with their answers, the second of them the
// current line with the caret. Its text is coloured by the sheet's own
// rules and styles, so it shows what a sheet in that theme looks like; its
// comment turns italic with the setting.
class Preview : public QWidget {
    Q_OBJECT
public:
    Preview(Preferences& preferences, QWidget* parent = nullptr);

    const Theme& theme() const { return m_theme; }
    void setTheme(const Theme& theme);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where the parts lie, for tests: the current line's band and its caret.
    QRectF bandRect() const;
    QRectF caretRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Line {
        QString question;
        QString answer;   // empty for the comment
        bool current = false;
    };
    static const QList<Line>& lines();
    qreal textHeight() const;
    qreal rowHeight() const;
    // The top of each line, from the widget's top.
    qreal lineTop(int index) const;

    Preferences& m_preferences;
    Theme m_theme;
};
