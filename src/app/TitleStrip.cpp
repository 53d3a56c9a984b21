// SPDX-License-Identifier: MIT
#include "app/TitleStrip.h"

#include "app/WindowFrame.h"

#include <QHBoxLayout>

// Sets up an empty row of fixed height and attaches a WindowDrag, owned by the strip, with zooming
// on.
TitleStrip::TitleStrip(QWidget* parent)
    : QWidget(parent), m_row(new QHBoxLayout(this))
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row->setContentsMargins(13, 0, 8, 0);
    m_row->setSpacing(2);
    new WindowDrag(this, true);
}
