// SPDX-License-Identifier: MIT
// The settings page's frame, its sections' layout and its Theme section.
#include "settings/SettingsView.h"

#include "app/LoginItem.h"
#include "editor/Look.h"
#include "engine/Syntax.h"
#include "model/Appearance.h"
#include "model/Fonts.h"
#include "model/Keys.h"
#include "model/Preferences.h"
#include "settings/CommandLineTool.h"
#include "settings/PageParts.h"
#include "settings/Preview.h"
#include "settings/ThemeEditor.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Builds the settings page and keeps its controls in step with the preferences. A control writes
// to the preferences, their change signal calls refresh, and refresh writes the stored values back
// into the controls. An action that makes several changes holds a Batch, which keeps refresh
// waiting until the outermost one ends. The theme editor's state is the edited theme's name in
// m_editing and the typed name in m_name; the theme itself is looked up by name each time.
constexpr int sectionGap = 22;
constexpr int ruleBelow = 12;

// A section of the page; the page draws the rule under it.
class Section : public QWidget {
public:
    explicit Section(bool last) : m_last(last) {}
    bool last() const { return m_last; }

private:
    bool m_last;
};

// The column of sections on the theme's paper.
class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Look::paper());
        for (const QObject* child : children()) {
            // The children include the layout as well as the sections. Section has no Q_OBJECT
            // macro, so dynamic_cast tells them apart, not qobject_cast.
            const auto* section = dynamic_cast<const Section*>(child);
            if (!section || section->last() || !section->isVisible())
                continue;
            const QRect r = section->geometry();
            // Its bottom edge lies 12 below the section's, in the gap to the next.
            painter.fillRect(QRect(r.left(), r.top() + r.height() + ruleBelow - 1, r.width(), 1), Look::rule());
        }
    }
};

// Holds refreshing back while one action makes several changes, so that
// the controls are not shown a state half-way, then refreshes once.
class Batch {
public:
    // The depth is the view's own counter, held by reference, so batches nest: an inner one brings
    // it from 2 to 1 and does nothing more.
    Batch(int& depth, std::function<void()> refresh) : m_depth(depth), m_refresh(std::move(refresh)) { ++m_depth; }
    ~Batch()
    {
        // The count must drop before the call, since refresh returns at once while it is above 0.
        if (--m_depth == 0)
            m_refresh();
    }

private:
    int& m_depth;
    std::function<void()> m_refresh;
};

QList<FlatMenu::Option> options(const QList<Theme>& themes)
{
    QList<FlatMenu::Option> list;
    // The name serves as both the label and the value, so a chosen value can be looked up as a
    // theme name.
    for (const Theme& theme : themes)
        list.append({theme.name, theme.name});
    return list;
}

} // namespace

SettingsView::SettingsView(Preferences& preferences, CommandLineTool& command, QWidget* parent)
    : QScrollArea(parent), m_preferences(preferences), m_command(command)
{
    setObjectName(QStringLiteral("settings page"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    m_dialogs.setWindow(this);
    // The preferences hold a pointer to a member of this view; the destructor takes it back.
    m_preferences.setDialogs(&m_dialogs);
    m_loginItem = LoginItem::enabled();

    auto* page = new Page;
    auto* column = new QVBoxLayout(page);
    // No room above: the first title sits right under the window's title strip.
    column->setContentsMargins(sectionGap, 0, sectionGap, sectionGap);
    column->setSpacing(sectionGap);
    for (QWidget* section : {themeSection(), windowSection(), namesSection(), cursorSection(), openSection(),
                             commandSection(), settingsFileSection()})
        column->addWidget(section);
    // Takes up spare height, so that the sections stay together at the top.
    column->addStretch(1);
    setWidget(page);

    connect(&preferences, &Preferences::versionChanged, this, &SettingsView::refresh);
    connect(&Appearance::shared(), &Appearance::changed, this, &SettingsView::refresh);
    connect(&command, &CommandLineTool::changed, this, &SettingsView::refresh);
    // Comes after all the sections are built, because refreshing uses their controls through the
    // member pointers.
    refresh();
}

SettingsView::~SettingsView()
{
    // m_dialogs dies with this view, so the preferences must not keep pointing to it.
    m_preferences.setDialogs(nullptr);
}

QWidget* SettingsView::section(const QString& title, bool last, const QList<QWidget*>& content)
{
    auto* section = new Section(last);
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    auto* heading = new ThemedLabel(title.toUpper(), ThemedLabel::Role::Soft, 10);
    heading->setObjectName(QStringLiteral("section title"));
    QFont font = Fonts::font(10, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    heading->setFont(font);
    stack->addWidget(heading);
    for (QWidget* child : content) {
        // What cannot take the width keeps to the leading edge.
        const bool fixed = !(child->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag);
        stack->addWidget(child, 0, fixed ? Qt::AlignLeft : Qt::Alignment());
    }
    return section;
}

QWidget* SettingsView::row(const QString& label, QWidget* control)
{
    return PageParts::row(label, control);
}

void SettingsView::showEvent(QShowEvent* event)
{
    // What is at the command's place may have changed while the window was away.
    m_command.refresh();
    QScrollArea::showEvent(event);
}

void SettingsView::refresh()
{
    // Change signals still arrive in the middle of a batch. They are dropped here, and the batch's
    // end makes up for them with one refresh.
    if (m_batch > 0)
        return;
    refreshTheme();
    refreshWindow();
    refreshOthers();
}

// Theme

QWidget* SettingsView::themeSection()
{
    m_theme = new FlatMenu;
    m_theme->setObjectName(QStringLiteral("theme"));
    // Goes through setChoice, because the value may be the automatic one and a theme's name also
    // decides the mode. The light and dark menus below set only their own name.
    connect(m_theme, &FlatMenu::activated, this, [this](const QVariant& value) { setChoice(value.toString()); });

    m_followCaption = PageParts::caption(
        QStringLiteral("Follows your desktop: one theme while it is light, another while it is dark."));
    m_light = new FlatMenu;
    m_light->setObjectName(QStringLiteral("light theme"));
    connect(m_light, &FlatMenu::activated, this,
            [this](const QVariant& value) { m_preferences.setLightName(value.toString()); });
    m_lightRow = row(QStringLiteral("In light mode"), m_light);
    m_dark = new FlatMenu;
    m_dark->setObjectName(QStringLiteral("dark theme"));
    connect(m_dark, &FlatMenu::activated, this,
            [this](const QVariant& value) { m_preferences.setDarkName(value.toString()); });
    m_darkRow = row(QStringLiteral("In dark mode"), m_dark);

    m_themeSwitch = PageParts::toggle(QStringLiteral("Show the light and dark switch in the title bar"));
    connect(m_themeSwitch, &Toggle::clicked, this, [this](bool on) { m_preferences.setThemeSwitch(on); });

    m_editor = new ThemeEditor(m_preferences);
    // Typing is only remembered. The theme keeps its name until a rename is requested or the
    // editor is done.
    connect(m_editor, &ThemeEditor::nameEdited, this, [this](const QString& name) { m_name = name; });
    connect(m_editor, &ThemeEditor::renameRequested, this, &SettingsView::rename);
    connect(m_editor, &ThemeEditor::doneRequested, this, [this] {
        // The rename must come first: done clears m_editing, and without it rename returns at
        // once. The outer batch joins both into one refresh.
        const Batch batch(m_batch, [this] { refresh(); });
        rename();
        done();
    });

    m_preview = new Preview(m_preferences);
    m_previewButtons = new QWidget;
    auto* buttons = new QHBoxLayout(m_previewButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto* customiseButton = new FlatButton(QStringLiteral("Customise…"));
    connect(customiseButton, &QAbstractButton::clicked, this, &SettingsView::customise);
    m_delete = new FlatButton(QStringLiteral("Delete Theme"));
    m_delete->setDestructive(true);
    // The worn theme is looked up at the click, not when the button is made, so it is the one worn
    // at that moment.
    connect(m_delete, &QAbstractButton::clicked, this, [this] { m_preferences.deleteTheme(worn().name); });
    buttons->addWidget(customiseButton);
    buttons->addStretch(1);
    buttons->addWidget(m_delete);

    return section(QStringLiteral("Theme"), false,
                   {row(QStringLiteral("Theme"), m_theme), m_followCaption, m_lightRow, m_darkRow, m_themeSwitch,
                    m_editor, m_preview, m_previewButtons});
}

void SettingsView::refreshTheme()
{
    // Refilling a menu must not look like a choice by the user, so the menus' signals stay blocked
    // until this method returns.
    const QSignalBlocker quietTheme(m_theme);
    const QSignalBlocker quietLight(m_light);
    const QSignalBlocker quietDark(m_dark);

    QList<FlatMenu::Option> themes = {{QStringLiteral("Automatic"), automaticValue}};
    themes.append(options(allThemes()));
    m_theme->setOptions(themes);
    m_theme->setSelection(choice());

    // The caption and the two menus matter only while the desktop decides, so the fixed modes hide
    // them.
    const bool following = m_preferences.mode() == Preferences::Mode::System;
    m_followCaption->setVisible(following);
    m_lightRow->setVisible(following);
    m_darkRow->setVisible(following);
    m_light->setOptions(names(false));
    m_light->setSelection(m_preferences.lightName());
    m_dark->setOptions(names(true));
    m_dark->setSelection(m_preferences.darkName());
    m_themeSwitch->setChecked(m_preferences.themeSwitch());

    // Looked up afresh, so the editor shows the stored theme. If no theme has that name any more,
    // the editor hides and the preview returns.
    const std::optional<Theme> edited = m_editing ? themeNamed(*m_editing) : std::nullopt;
    if (edited) {
        m_editor->setTheme(*edited);
        m_editor->setName(m_name);
    }
    m_editor->setVisible(edited.has_value());
    const Theme shown = worn();
    m_preview->setTheme(shown);
    // Built-in themes cannot be deleted here, so the button shows only for the user's own.
    m_delete->setVisible(!Preferences::isBuiltIn(shown.name));
    m_preview->setVisible(!edited);
    m_previewButtons->setVisible(!edited);
}

QList<Theme> SettingsView::allThemes() const
{
    // Built-in themes come first. The menus and the search by name follow this order.
    QList<Theme> all = Theme::builtIn();
    all.append(m_preferences.custom());
    return all;
}

std::optional<Theme> SettingsView::themeNamed(const QString& name) const
{
    for (const Theme& theme : allThemes())
        if (theme.name == name)
            return theme;
    return std::nullopt;
}

QString SettingsView::choice() const
{
    switch (m_preferences.mode()) {
    case Preferences::Mode::Light:
        return m_preferences.lightName();
    case Preferences::Mode::Dark:
        return m_preferences.darkName();
    case Preferences::Mode::System:
        break;
    }
    // Reached only in System mode; the fixed modes have returned a theme name.
    return automaticValue;
}

void SettingsView::setChoice(const QString& value)
{
    if (value == automaticValue) {
        m_preferences.setMode(Preferences::Mode::System);
        return;
    }
    const std::optional<Theme> theme = themeNamed(value);
    if (!theme)
        return;
    // Two settings change, so the refresh waits for both.
    const Batch batch(m_batch, [this] { refresh(); });
    if (theme->isDark) {
        // The name is set before the mode, so that the mode does not switch to the previously
        // chosen theme first. Picking a dark theme leaves the light name as it was, and the other
        // way round.
        m_preferences.setDarkName(value);
        m_preferences.setMode(Preferences::Mode::Dark);
    } else {
        m_preferences.setLightName(value);
        m_preferences.setMode(Preferences::Mode::Light);
    }
}

Theme SettingsView::worn() const
{
    switch (m_preferences.mode()) {
    case Preferences::Mode::Light:
        return m_preferences.theme(false);
    case Preferences::Mode::Dark:
        return m_preferences.theme(true);
    case Preferences::Mode::System:
        break;
    }
    // What the windows wear while following the desktop.
    return m_preferences.theme(Appearance::shared().isDark());
}

QList<FlatMenu::Option> SettingsView::names(bool dark) const
{
    const QList<Theme> all = allThemes();
    QList<Theme> ordered;
    // Two passes keep the order within each group: for the dark menu, light A, dark B, light C and
    // dark D come out as B, D, A, C.
    for (const bool first : {true, false})
        for (const Theme& theme : all)
            if ((theme.isDark == dark) == first)
                ordered.append(theme);
    return options(ordered);
}

void SettingsView::customise()
{
    // Setting m_editing sends no signal, so the batch's end is what opens the editor, even when no
    // preference changes.
    const Batch batch(m_batch, [this] { refresh(); });
    Theme edited = worn();
    if (Preferences::isBuiltIn(edited.name)) {
        // The edits go to a copy, and the name is taken from what duplicate returns, not from the
        // original.
        edited = m_preferences.duplicate(edited);
        if (m_preferences.mode() != Preferences::Mode::System)
            setChoice(edited.name);
        else if (edited.isDark)
            m_preferences.setDarkName(edited.name);
        else
            m_preferences.setLightName(edited.name);
    }
    // The typed name starts out as the theme's own, so closing the editor without typing renames
    // nothing.
    m_name = edited.name;
    m_editing = edited.name;
}

void SettingsView::rename()
{
    if (!m_editing)
        return;
    std::optional<Theme> edited = themeNamed(*m_editing);
    if (!edited)
        return;
    // Opened before the name is tested, so that the early return below also refreshes and the
    // editor shows the old name again.
    const Batch batch(m_batch, [this] { refresh(); });
    const QString wanted = Syntax::trimmed(QStringView(m_name));
    // Names identify themes throughout this class, so one that is in use is refused. "  Dusk " is
    // trimmed to "Dusk" and accepted only if no theme has that name.
    if (wanted.isEmpty() || wanted == *m_editing || themeNamed(wanted)) {
        m_name = *m_editing;
        return;
    }
    const QString old = *m_editing;
    edited->name = wanted;
    // The old name goes along because the theme now carries the new one.
    m_preferences.update(*edited, old);
    // Must change before the batch ends: a refresh with the old name would find no theme and hide
    // the editor.
    m_editing = wanted;
}

void SettingsView::done()
{
    const Batch batch(m_batch, [this] { refresh(); });
    m_editing.reset();
}

void SettingsView::setName(const QString& name)
{
    m_name = name;
    // Unlike typing in the editor, a name set from code has to be shown there, hence the refresh.
    refresh();
}

std::optional<QString> SettingsView::loginNote() const
{
    return loginNote(m_loginProblem, m_preferences.hotkey().has_value(), m_preferences.stayInBackground());
}

std::optional<QString> SettingsView::loginNote(const std::optional<QString>& problem, bool shortcutSet,
                                               bool stayInBackground)
{
    // A failure hides the note about quitting, even when a shortcut is set and the program stays
    // in the background.
    if (problem)
        return QStringLiteral("Couldn't change that: ") + *problem;
    if (shortcutSet && stayInBackground)
        return Keys::fromGlyphs(u"With a shortcut set, ⌘Q puts reckonette away and ⌥⌘Q quits it.");
    return std::nullopt;
}
