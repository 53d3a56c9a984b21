// SPDX-License-Identifier: MIT
#include "app/Alert.h"

#include "app/SheetOpener.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

namespace Alert {

namespace {

// No frame of the window manager's: a dialog frame there still offers to
// minimise it (some managers keep that button whatever a window asks), so the
// alert draws its own edge, as the application's windows do, and moves by
// its background.
class AlertBox : public QMessageBox {
public:
    AlertBox(const QString& message, QWidget* parent)
        : QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::NoButton, parent)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QMessageBox::paintEvent(event);
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && windowHandle() && windowHandle()->startSystemMove()) {
            event->accept();
            return;
        }
        QMessageBox::mousePressEvent(event);
    }
};

// The message box wraps its explanation to the width of its message, which
// for a short question leaves a column of a few words a line: the label asks
// for the width its text takes, wrapped only past a reading width.
void keepToFewLines(QLabel& label)
{
    if (label.text().isEmpty())
        return;
    const QFontMetrics metrics(label.font());
    const int widest = metrics.averageCharWidth() * lineCharacters;
    const int text = metrics.boundingRect(QRect(0, 0, widest, 1 << 20), Qt::TextWordWrap, label.text()).width();
    const QMargins margins = label.contentsMargins();
    label.setMinimumWidth(std::min(text, widest) + margins.left() + margins.right() + 1);
}

} // namespace

QWidget* owner(QWidget* preferred)
{
    if (preferred)
        return preferred->window();
    if (QWidget* active = QApplication::activeWindow())
        return active;
    QWidget* sheet = SheetOpener::window();
    return sheet && sheet->isVisible() ? sheet : nullptr;
}

std::unique_ptr<QMessageBox> make(const QString& message, const QString& informativeText, QWidget* window)
{
    QWidget* parent = owner(window);
    auto box = std::make_unique<AlertBox>(message, parent);
    box->setInformativeText(informativeText);
    for (QLabel* label : box->findChildren<QLabel*>()) {
        const QString name = label->objectName();
        if (name != QLatin1String("qt_msgbox_label") && name != QLatin1String("qt_msgbox_informativelabel"))
            continue;
        // A sheet's title is the user's text, never markup or a link.
        label->setTextFormat(Qt::PlainText);
        if (name == QLatin1String("qt_msgbox_informativelabel"))
            keepToFewLines(*label);
    }
    // Modal to its window alone; without one, to the whole application. The
    // message box makes itself a sheet of a window it is modal to, with the
    // window flags of one.
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->setWindowFlag(Qt::FramelessWindowHint);
    return box;
}

} // namespace Alert
