// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

class QPainter;

// The settings window's own controls: flat shapes in the worn theme's
// colours and the application's text font, with no desktop chrome. Colours
// are read at every paint, so a change of theme shows at the next one. A
// disabled control is drawn at 45 % opacity. The buttons take no keyboard
// focus; the field does.
namespace Flat {

inline constexpr qreal disabledOpacity = 0.45;

// A rounded rectangle filled with `fill` and outlined 1 px inside its edge.
void paintShape(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& outline);

// Gives a line edit the worn theme's text, placeholder and selection
// colours on no background of its own; call it before each paint, so a
// change of theme shows at the next one.
void wearTheme(QLineEdit& field);

} // namespace Flat

// A push button: its text in the text font at 12 px, medium, on the band
// colour (the rule colour while held down) with a rule outline; a
// destructive one writes its text in the title colour. No hover effect.
// Use it as any QAbstractButton: clicked(), setEnabled().
class FlatButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit FlatButton(const QString& text = QString(), QWidget* parent = nullptr);

    bool isDestructive() const { return m_destructive; }
    void setDestructive(bool destructive);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_destructive = false;
};

// A pop-up menu over labelled values: shows the title of the first option
// whose value equals the selection (nothing when none does) and a chevron;
// a click pulls down a menu of every option with a check on the selected
// one. Values are QVariants compared with ==, so strings, numbers and
// enums all serve. Keeps its natural size.
class FlatMenu : public QAbstractButton {
    Q_OBJECT
public:
    struct Option {
        QString title;
        QVariant value;
    };

    explicit FlatMenu(QWidget* parent = nullptr);
    FlatMenu(QList<Option> options, const QVariant& selection, QWidget* parent = nullptr);

    const QList<Option>& options() const { return m_options; }
    void setOptions(QList<Option> options);
    const QVariant& selection() const { return m_selection; }
    // Shows another selection; emits nothing.
    void setSelection(const QVariant& selection);
    // The title shown for the selection.
    QString label() const;

    // The open menu, while it is open.
    QMenu* menu() const { return m_menu; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The user chose an option; the selection is already `value`.
    void activated(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void popUp();

    QList<Option> m_options;
    QVariant m_selection;
    QPointer<QMenu> m_menu;
};

// A checkbox: a 15 × 15 box, filled with the answer colour and ticked in
// the paper colour when on, the band colour when off, then its text in the
// widget's own font and text colour. Checkable from the start; toggled()
// and clicked() report a change by the user, setChecked() one by the caller.
class FlatCheckbox : public QAbstractButton {
    Q_OBJECT
public:
    explicit FlatCheckbox(const QString& text = QString(), QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A one-line text field: the text font at 12 px on the band colour with a
// rule outline, its placeholder in the faint colour. Return runs
// submitted() once; the rest of its signals are QLineEdit's.
class FlatField : public QLineEdit {
    Q_OBJECT
public:
    explicit FlatField(const QString& placeholder = QString(), QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void submitted();

protected:
    void paintEvent(QPaintEvent* event) override;
};
