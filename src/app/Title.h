// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QWidget>

// A window's title on one line: centred where it fits, else from the
// leading edge with its last `fade` pixels fading out.
class Title : public QWidget {
    Q_OBJECT
public:
    Title(const QFont& font, qreal fade, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    // The start of a title that is more than any window shows of it: a
    // sheet whose first line is a pasted megabyte would otherwise be shaped
    // whole each time its title is measured or painted.
    static QString showable(const QString& title);
    static constexpr qsizetype showableLength = 1000;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    qreal m_fade;
    QString m_text;
    QString m_shown;   // showable(m_text)
};
