// SPDX-License-Identifier: MIT
#include "settings/ThemeEditor.h"

#include "app/FlatControls.h"
#include "app/Swatch.h"
#include "model/Preferences.h"
#include "settings/PageParts.h"
#include "settings/Preview.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// Edits one theme through a name field, a swatch for each colour role and a dark toggle, under a
// live preview. The owner passes values in with setTheme() and setName(). Colour and dark changes
// go out through store() to the preferences, while typing, renaming and Done are only signalled to
// the owner. Swatches are appended in the order of Theme::roles(), and setTheme() pairs them by
// index, so that order must stay the same.
ThemeEditor::ThemeEditor(Preferences& preferences, QWidget* parent)
    : QWidget(parent)
    , m_preferences(preferences)
    , m_preview(new Preview(preferences))
    , m_name(new FlatField(QStringLiteral("Name")))
    , m_dark(PageParts::toggle(QStringLiteral("A dark theme")))
    , m_done(new FlatButton(QStringLiteral("Done")))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_preview);

    m_name->setObjectName(QStringLiteral("theme name"));
    m_name->setFixedWidth(190);
    layout->addWidget(PageParts::row(QStringLiteral("Name"), m_name));
    connect(m_name, &QLineEdit::textEdited, this, &ThemeEditor::nameEdited);
    connect(m_name, &FlatField::submitted, this, &ThemeEditor::renameRequested);

    for (const Theme::Role& role : Theme::roles()) {
        auto* swatch = new Swatch;
        swatch->setObjectName(QString::fromUtf8(role.label));
        m_swatches.append(swatch);
        layout->addWidget(PageParts::row(QString::fromUtf8(role.label), swatch));
        const auto set = role.set;
        connect(swatch, &Swatch::colourChosen, this, [this, set](const QString& hex) {
            store([&](Theme& theme) { set(theme, hex); });
        });
    }

    layout->addWidget(m_dark, 0, Qt::AlignLeft);
    connect(m_dark, &Toggle::clicked, this, [this](bool dark) {
        store([dark](Theme& theme) { theme.isDark = dark; });
    });

    auto* last = new QHBoxLayout;
    last->addStretch(1);
    last->addWidget(m_done);
    layout->addLayout(last);
    connect(m_done, &QAbstractButton::clicked, this, &ThemeEditor::doneRequested);
}

void ThemeEditor::setTheme(const Theme& theme)
{
    m_theme = theme;
    m_preview->setTheme(theme);
    for (qsizetype i = 0; i < m_swatches.size(); ++i)
        m_swatches[i]->setHex(Theme::roles()[std::size_t(i)].get(theme));
    m_dark->setChecked(theme.isDark);
}

void ThemeEditor::setName(const QString& name)
{
    // Setting equal text again would still move the cursor to the end, which would disturb someone
    // typing in the middle of the name.
    if (m_name->text() != name)
        m_name->setText(name);
}

// The change is made on a copy, and m_theme stays as it was until setTheme() is called again. The
// theme's present name goes along with the edited copy.
void ThemeEditor::store(const std::function<void(Theme&)>& change)
{
    Theme edited = m_theme;
    change(edited);
    m_preferences.update(edited, m_theme.name);
}
