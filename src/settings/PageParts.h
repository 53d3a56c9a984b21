// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

class FlatCheckbox;

// A text of the settings page in one of the theme's colours, read at every
// paint, so it follows a change of theme at once.
class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    enum class Role { Ink, Soft, Title };

    ThemedLabel(const QString& text, Role role, qreal size, QWidget* parent = nullptr);

    Role role() const { return m_role; }
    void setRole(Role role);
    QColor colour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Role m_role;
};

// A checkbox and its label, which wraps onto as many lines as the page's
// width needs; a click on the label clicks the box. Disabled, the whole of
// it is dimmed.
class Toggle : public QWidget {
    Q_OBJECT
public:
    explicit Toggle(const QString& text, QWidget* parent = nullptr);

    FlatCheckbox* box() const { return m_box; }
    ThemedLabel* label() const { return m_label; }
    bool isChecked() const;
    // Shows another state; emits nothing.
    void setChecked(bool on);

    // Its text on one line, where there is room for it.
    QSize sizeHint() const override;

signals:
    // The user changed it.
    void clicked(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FlatCheckbox* m_box;
    ThemedLabel* m_label;
};

// The pieces every part of the settings page is built from.
namespace PageParts {

// The page's text: the text font, regular, at `size` pixels.
QFont font(qreal size);
// A label at the leading edge and its control at the trailing edge, at
// least 26 high.
QWidget* row(const QString& label, QWidget* control);
// A note under a control: small, soft, on as many lines as it needs.
ThemedLabel* caption(const QString& text);
// A checkbox with its label in the page's text.
Toggle* toggle(const QString& text);

} // namespace PageParts
