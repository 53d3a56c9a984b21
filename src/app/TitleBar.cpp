// SPDX-License-Identifier: MIT
#include "app/TitleBar.h"

#include "app/IconButton.h"
#include "app/ThemeSwitch.h"
#include "app/Title.h"
#include "app/WindowButtons.h"
#include "model/Fonts.h"
#include "model/Library.h"
#include "model/Preferences.h"
#include "model/Sheet.h"

#include <QHBoxLayout>

namespace {

// Fills the strip with the sheet window's controls and ties them to the sheet and the preferences.
// Clicks on the find and new-sheet buttons go to the sheet as requests; the sheet's signals come
// back to followTitle, and the preferences' signal to followSwitch. The constructor also calls
// both once, since signals tell of later changes and not of the state at the start.
constexpr QSize iconButtonSize(24, 22);

} // namespace

// Members are initialised in the order the class declares them, so m_switchPlace has to stay
// declared before m_switch, which takes it as its parent.
TitleBar::TitleBar(Sheet& sheet, Preferences& preferences, QWidget* parent)
    : TitleStrip(parent)
    , m_sheet(&sheet)
    , m_preferences(preferences)
    , m_buttons(new WindowButtons(true, this))
    , m_title(new Title(Fonts::font(11, QFont::Medium), 32, this))
    , m_switchPlace(new QWidget(this))
    , m_switch(new ThemeSwitch(18, m_switchPlace))
    , m_find(new IconButton(Glyphs::Glyph::Magnifier, QStringLiteral("Find a sheet (⌘F)"), iconButtonSize,
                            QFont::DemiBold, this))
    , m_newSheet(new IconButton(Glyphs::Glyph::Plus, QStringLiteral("New sheet (⌘N)"), iconButtonSize,
                                QFont::DemiBold, this))
    , m_menu(new IconButton(Glyphs::Glyph::Menu, QStringLiteral("Menu (F10)"), iconButtonSize, QFont::DemiBold,
                            this))
{
    m_title->setObjectName(QStringLiteral("title"));
    m_find->setObjectName(QStringLiteral("findButton"));
    m_newSheet->setObjectName(QStringLiteral("newSheetButton"));
    m_menu->setObjectName(QStringLiteral("menuButton"));

    // The switch with the room after it, so that both go together.
    auto* switchRow = new QHBoxLayout(m_switchPlace);
    switchRow->setContentsMargins(0, 0, 6 + 2, 0);
    switchRow->addWidget(m_switch);

    // Spacing 0, and each gap written out: the gaps after the buttons, the
    // title and the switch are wider than those between the icon buttons.
    QHBoxLayout* r = row();
    r->setSpacing(0);
    r->addWidget(m_buttons);
    r->addSpacing(14 + 2);
    // The one item with a stretch: it takes the spare width and so pushes the switch and the icon
    // buttons to the trailing edge.
    r->addWidget(m_title, 1);
    r->addSpacing(10 + 2);
    r->addWidget(m_switchPlace);
    r->addWidget(m_find);
    r->addSpacing(2);
    r->addWidget(m_newSheet);
    r->addSpacing(2);
    r->addWidget(m_menu);

    connect(m_find, &QAbstractButton::clicked, this, [this] {
        // The QPointer turns null when the sheet is destroyed, and a click after that does
        // nothing.
        if (m_sheet)
            m_sheet->askFinding();
    });
    connect(m_newSheet, &QAbstractButton::clicked, this, [this] {
        if (m_sheet)
            m_sheet->askNewSheet();
    });
    connect(&sheet, &Sheet::findingChanged, this, &TitleBar::followTitle);
    connect(&sheet, &Sheet::libraryChanged, this, &TitleBar::followTitle);
    connect(&preferences, &Preferences::versionChanged, this, &TitleBar::followSwitch);
    followTitle();
    followSwitch();
}

void TitleBar::followTitle()
{
    if (m_sheet)
        m_title->setText(m_sheet->finding() ? QStringLiteral("Sheets") : m_sheet->library().current().title());
}

void TitleBar::followSwitch()
{
    // A hidden widget takes no room in the row, so the find button moves up to the 12 pixels left
    // after the title.
    m_switchPlace->setVisible(m_preferences.themeSwitch());
}
