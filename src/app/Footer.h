// SPDX-License-Identifier: MIT
#pragma once

#include "engine/LineResult.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class FooterMessage;
class IconButton;
class Sheet;
class TotalButton;
class QHBoxLayout;

// The strip under the sheet: on the left the sheet's short message, or else
// the answer and explanation of the caret's line; on the right the total of
// the block around the caret, which copies itself on a click, and the
// settings button. A rule separates it from the sheet.
class Footer : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 30;

    // What the left side shows.
    struct Message {
        bool flash = false;   // the sheet's message, with a check mark
        bool warns = false;   // ... or a warning sign, for something that went wrong
        QString display;      // the answer, in the answer colour
        QString detail;       // the explanation, softer
        // The whole line as it reads.
        QString text() const;
        friend bool operator==(const Message&, const Message&) = default;
    };

    // The caret line's result with its explanation on one line; none for a
    // line outside the results or one with neither answer nor explanation.
    static std::optional<LineResult> current(const QList<LineResult>& results, qsizetype line);
    static Message message(const std::optional<QString>& flash, const std::optional<LineResult>& current,
                           bool flashWarns = false);

    Footer(Sheet& sheet, QWidget* parent = nullptr);

    // The answer column's width: with a total, the right side is at least
    // as wide, so the total ends under the answers.
    void setColumn(qreal column);

    Message shownMessage() const;
    // The total button, while a total shows (also while it fades out).
    TotalButton* totalButton() const { return m_total; }
    IconButton* settingsButton() const { return m_settings; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followMessage();
    void followTotal();
    void sizeRight();

    QPointer<Sheet> m_sheet;
    qreal m_column = 0;
    FooterMessage* m_message;
    QWidget* m_right;
    TotalButton* m_total;
    IconButton* m_settings;
};

// The footer's total: "Total" and the number, copied on a click.
class TotalButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int fade = 200;   // ms, in and out

    explicit TotalButton(QWidget* parent = nullptr);

    QString total() const { return m_total; }
    // Shows the total, or fades the last one out for none.
    void setTotal(const std::optional<QString>& total);
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_total;
    bool m_set = false;
    bool m_hovering = false;
    bool m_pressed = false;
    qreal m_opacity = 0;
    QVariantAnimation m_motion;
};
