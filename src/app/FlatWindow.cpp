// SPDX-License-Identifier: MIT
#include "app/FlatWindow.h"

#include "app/WindowButtons.h"
#include "app/WindowFrame.h"
#include "editor/Look.h"
#include "model/Fonts.h"
#include "model/Preferences.h"

#include <QPainter>
#include <QWindow>

// Frames a content widget with a painted title strip and window buttons, placed by hand instead of
// by a QLayout. Replacing the content and every resize lead to layOut, which positions both. Edge
// resizing waits for a show event, when the host's native window exists.
FlatWindow::FlatWindow(const QString& title, bool canMinimise, QWidget* content, QWidget* parent)
    : QWidget(parent), m_title(title), m_buttons(new WindowButtons(canMinimise, this))
{
    new WindowDrag(this, false);
    setContent(content);
    connect(&Preferences::shared(), &Preferences::versionChanged, this, qOverload<>(&QWidget::update));
}

void FlatWindow::setContent(QWidget* content)
{
    if (m_content == content)
        return;
    // The frame owns its content, so the earlier widget dies here; if it was already deleted
    // elsewhere, m_content is null and this does nothing.
    delete m_content;
    m_content = content;
    if (content) {
        content->setParent(this);
        content->show();
    }
    layOut();
}

void FlatWindow::layOut()
{
    const QSize buttons = m_buttons->sizeHint();
    m_buttons->setGeometry(13, (stripHeight - buttons.height()) / 2, buttons.width(), buttons.height());
    // A window lower than contentTop gives the content height 0, not a negative one.
    if (m_content)
        m_content->setGeometry(0, contentTop, width(), std::max(height() - contentTop, 0));
}

void FlatWindow::showEvent(QShowEvent* event)
{
    // The window it frames has no frame of the desktop's: its edges resize it.
    QWidget* host = window();
    if (!m_framed && host->windowHandle() && (host->windowFlags() & Qt::FramelessWindowHint)) {
        // Keeps a later show from adding a second set of edges.
        m_framed = true;
        new ResizeEdges(host);
    }
    QWidget::showEvent(event);
}

void FlatWindow::resizeEvent(QResizeEvent*)
{
    layOut();
}

void FlatWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Look::paper());
    painter.setFont(Fonts::font(12, QFont::DemiBold));
    painter.setPen(Look::soft());
    painter.drawText(QRect(0, 0, width(), stripHeight), Qt::AlignCenter, m_title);
}
