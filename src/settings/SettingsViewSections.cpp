// SPDX-License-Identifier: MIT
// The settings page's sections after Theme: Window, Names, Cursor, Open
// reckonette, Command line and Settings file.
#include "settings/SettingsView.h"

#include "app/DemoMarks.h"
#include "app/FlatControls.h"
#include "app/Glyphs.h"
#include "app/LoginItem.h"
#include "app/SheetOpener.h"
#include "editor/Look.h"
#include "editor/Motion.h"
#include "model/Keys.h"
#include "model/Naming.h"
#include "model/Preferences.h"
#include "settings/CommandLineTool.h"
#include "settings/NumberField.h"
#include "settings/PageParts.h"
#include "settings/ShortcutRecorder.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// A row of controls side by side, `spacing` apart, centred vertically.
QWidget* strip(const QList<QWidget*>& controls, int spacing = -1, bool trailingSpace = false)
{
    auto* strip = new QWidget;
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    // A negative spacing, the default, leaves the layout the style's own gap; zero is a real value
    // and sets the controls edge to edge.
    if (spacing >= 0)
        layout->setSpacing(spacing);
    for (QWidget* control : controls)
        layout->addWidget(control, 0, Qt::AlignVCenter);
    // With trailing space the row may grow and the stretch takes up the extra width, so the
    // controls stay at the left. Without it the fixed policy stops a parent layout from pulling
    // the controls apart.
    if (trailingSpace)
        layout->addStretch(1);
    else
        strip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return strip;
}

// A text-size button: a small bold minus or plus on the flat button's face.
class SignButton : public FlatButton {
public:
    SignButton(Glyphs::Glyph sign, const QString& tooltip) : m_sign(sign)
    {
        setToolTip(Keys::fromGlyphs(tooltip));
    }
    // Only the width is its own; the height follows the flat button, so the sign buttons line up
    // with the others.
    QSize sizeHint() const override { return {28, FlatButton::sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class draws the face first, and the sign goes on top with a painter of its own.
        // That painter starts at full opacity, so a disabled button has to dim the sign here as
        // well.
        FlatButton::paintEvent(event);
        QPainter painter(this);
        if (!isEnabled())
            painter.setOpacity(Flat::disabledOpacity);
        // The glyph's box starts at the origin and is moved by the distance between the two
        // centres. On a button 28 wide, a sign 8 wide moves by 14 - 4 = 10. Converting to QRectF
        // first matters: the integer rectangle would give 13 as its centre.
        const QRectF box(QPointF(0, 0), Glyphs::size(m_sign, 9));
        Glyphs::paint(painter, m_sign, box.translated(QRectF(rect()).center() - box.center()), Look::ink(), 9,
                      QFont::Bold);
    }

private:
    Glyphs::Glyph m_sign;
};

// A line defining a price with the sign, as the Names menu shows it.
QString sample(Syntax::Sign sign)
{
    // A colon sits right against the name, while any other sign gets a space before it: a raw
    // value of "=" gives "price = 5".
    const QString raw = Syntax::rawValue(sign);
    return QStringLiteral("price") + (sign == Syntax::Sign::Colon ? raw : QLatin1Char(' ') + raw)
           + QStringLiteral(" 5");
}

} // namespace

// Window

QWidget* SettingsView::windowSection()
{
    // The controls are built without values and kept in members; refreshWindow() fills them in.
    // Each handler writes straight to the preferences, so no value is held back for a later save.
    m_width = new NumberField;
    m_width->setObjectName(QStringLiteral("width"));
    connect(m_width, &NumberField::committed, this, [this](double width) {
        // The other dimension is read at the moment of the commit, not when the page is built, so
        // committing a width keeps whatever height is stored by then.
        m_preferences.setWindowSize(QSizeF(width, m_preferences.windowSize().height()));
    });
    m_height = new NumberField;
    m_height->setObjectName(QStringLiteral("height"));
    connect(m_height, &NumberField::committed, this, [this](double height) {
        m_preferences.setWindowSize(QSizeF(m_preferences.windowSize().width(), height));
    });
    auto* times = new ThemedLabel(QStringLiteral("×"), ThemedLabel::Role::Soft, 12);

    // Each option carries its enum value as an int, which the handler casts back. refreshWindow()
    // selects by the same int, so both places must change together. The empty QVariant means that
    // no option is chosen yet.
    m_lineNumbers = new FlatMenu({{QStringLiteral("Off"), int(Preferences::LineNumbers::Off)},
                                  {QStringLiteral("On hover"), int(Preferences::LineNumbers::Hover)},
                                  {QStringLiteral("Always"), int(Preferences::LineNumbers::Always)}},
                                 QVariant());
    m_lineNumbers->setObjectName(QStringLiteral("line numbers"));
    connect(m_lineNumbers, &FlatMenu::activated, this, [this](const QVariant& value) {
        m_preferences.setLineNumbers(Preferences::LineNumbers(value.toInt()));
    });

    m_italic = PageParts::toggle(QStringLiteral("Italic comments"));
    connect(m_italic, &Toggle::clicked, this, [this](bool on) { m_preferences.setItalicComments(on); });
    m_subtotals = PageParts::toggle(QStringLiteral("Show block subtotals"));
    connect(m_subtotals, &Toggle::clicked, this, [this](bool on) { m_preferences.setAutoSubtotals(on); });
    m_onTop = PageParts::toggle(QStringLiteral("Keep on top of other windows"));
    m_onTop->setObjectName(QStringLiteral("on top"));
    // The scripted demo finds, reveals and clicks it by this mark.
    Demo::mark(QStringLiteral("on top"), m_onTop);
    connect(m_onTop, &Toggle::clicked, this, [this](bool on) { m_preferences.setOnTop(on); });
    m_browser = PageParts::toggle(Keys::fromGlyphs(u"Open lines in the browser (⌘O)"));
    connect(m_browser, &Toggle::clicked, this, [this](bool on) { m_preferences.setOpenInBrowser(on); });

    auto* smaller = new SignButton(Glyphs::Glyph::Minus, QStringLiteral("Smaller (⌘−)"));
    smaller->setObjectName(QStringLiteral("smaller"));
    // The handler changes only the preference; the number between the buttons is written by
    // refreshWindow().
    connect(smaller, &QAbstractButton::clicked, this, [this] { m_preferences.stepFontSize(-1); });
    m_textSize = new ThemedLabel(QString(), ThemedLabel::Role::Ink, 12);
    m_textSize->setObjectName(QStringLiteral("text size"));
    // The minimum width and the centred text keep the plus button in place while the number
    // changes, for instance from 9 pt to 10 pt.
    m_textSize->setMinimumWidth(44);
    m_textSize->setAlignment(Qt::AlignCenter);
    auto* bigger = new SignButton(Glyphs::Glyph::Plus, QStringLiteral("Bigger (⌘+)"));
    bigger->setObjectName(QStringLiteral("bigger"));
    connect(bigger, &QAbstractButton::clicked, this, [this] { m_preferences.stepFontSize(1); });

    auto* useCurrent = new FlatButton(QStringLiteral("Use Current Size"));
    connect(useCurrent, &QAbstractButton::clicked, this, &SettingsView::useCurrentSize);
    auto* resize = new FlatButton(QStringLiteral("Resize Now"));
    connect(resize, &QAbstractButton::clicked, this, &SettingsView::resizeNow);

    return section(QStringLiteral("Window"), false,
                   {row(QStringLiteral("Opens at"), strip({m_width, times, m_height}, 6)),
                    row(QStringLiteral("Line numbers"), m_lineNumbers), m_italic, m_subtotals, m_onTop, m_browser,
                    row(QStringLiteral("Text size"), strip({smaller, m_textSize, bigger}, 6)),
                    strip({useCurrent, resize}, -1, true)});
}

// Copies the stored settings into the controls. It writes through the pointers that
// windowSection() sets, so that must have run first.
void SettingsView::refreshWindow()
{
    const QSizeF size = m_preferences.windowSize();
    m_width->setValue(size.width());
    m_height->setValue(size.height());
    {
        // The menu's handler stores a choice, so the menu is kept quiet while its selection is set
        // from the stored one; otherwise a signal from it could write the setting back during a
        // refresh. The blocker covers this menu alone, not the toggles below, and ends with the
        // braces.
        const QSignalBlocker quietLines(m_lineNumbers);
        m_lineNumbers->setSelection(int(m_preferences.lineNumbers()));
        m_italic->setChecked(m_preferences.italicComments());
        m_subtotals->setChecked(m_preferences.autoSubtotals());
        m_onTop->setChecked(m_preferences.onTop());
        m_browser->setChecked(m_preferences.openInBrowser());
    }
    // The cast drops any fraction, so a size of 13.5 would read "13 pt".
    m_textSize->setText(QString::number(qint64(m_preferences.fontSize())) + QStringLiteral(" pt"));
}

// Stores the size the sheet has now, without its window frame, as the size to open at. With no
// sheet window the stored size stays as it was.
void SettingsView::useCurrentSize()
{
    if (const QWidget* window = SheetOpener::window())
        m_preferences.setWindowSize(QSizeF(window->size()));
}

// The opposite direction to useCurrentSize(): the stored size is applied to the open window and
// the preferences are left alone.
void SettingsView::resizeNow()
{
    QWidget* window = SheetOpener::window();
    if (!window)
        return;
    // The stored size as the screen can hold it; the top-left corner stays.
    const QScreen* screen = window->screen();
    // The available geometry leaves out panels and docks. With no screen to ask, Qt's largest
    // widget size stands in, which in practice sets no limit.
    const QSize available = screen ? screen->availableGeometry().size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // geometry() leaves out the window frame, as size() does in useCurrentSize(), so storing a
    // size and applying it again measure the same thing. It is also the property animated below.
    const QRect from = window->geometry();
    const QRect to(from.topLeft(), SheetOpener::usableSize(m_preferences.windowSize(), available));
    // The window is both target and parent, so closing and deleting it in mid-animation takes the
    // animation along.
    auto* animation = new QPropertyAnimation(window, "geometry", window);
    animation->setDuration(Motion::ms(200ms));
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(from);
    animation->setEndValue(to);
    // The animation deletes itself at the end; otherwise each press of the button would leave
    // another one attached to the window.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Names, Cursor

QWidget* SettingsView::namesSection()
{
    // The menu is built from Syntax::allSigns, so a sign added there shows up here by itself. Each
    // option shows a sample line and carries the sign as an int, which the handler below turns
    // back into a Syntax::Sign.
    QList<FlatMenu::Option> signs;
    for (const Syntax::Sign sign : Syntax::allSigns)
        signs.append({sample(sign), int(sign)});
    m_sign = new FlatMenu(signs, QVariant());
    m_sign->setObjectName(QStringLiteral("naming sign"));
    connect(m_sign, &FlatMenu::activated, this,
            [this](const QVariant& value) { Naming::choice(m_preferences).setValue(Syntax::Sign(value.toInt())); });
    return section(QStringLiteral("Names"), false, {row(QStringLiteral("A name is given its value with"), m_sign)});
}

QWidget* SettingsView::cursorSection()
{
    m_hops = PageParts::toggle(QStringLiteral("Hop when the sheet sits still"));
    connect(m_hops, &Toggle::clicked, this, [this](bool on) { m_preferences.setCursorHops(on); });
    // The desktop has no bubble or writing tools by the cursor to let in:
    // that setting stays in the file, unseen here.
    return section(QStringLiteral("Cursor"), false, {m_hops});
}

// Open reckonette, Command line, Settings file

QWidget* SettingsView::openSection()
{
    // No member is kept and no signal connected: the recorder reads and assigns the shortcut in
    // the preferences itself, and redraws when they change.
    auto* recorder = new ShortcutRecorder(m_preferences);
    QList<QWidget*> content = {row(QStringLiteral("Shortcut"), recorder)};
    // Asked once, while the section is built; the caption is not added at all where global
    // shortcuts work.
    if (const QString note = ShortcutRecorder::unavailableNote(); !note.isEmpty())
        content.append(PageParts::caption(note));

    m_keepRunning = PageParts::toggle(QStringLiteral("Keep it running after quitting, so the shortcut still opens it"));
    m_keepRunning->setObjectName(QStringLiteral("keep running"));
    connect(m_keepRunning, &Toggle::clicked, this,
            [this](bool on) { m_preferences.setStayInBackground(on); });
    m_login = PageParts::toggle(QStringLiteral("Open at login"));
    m_login->setObjectName(QStringLiteral("open at login"));
    connect(m_login, &Toggle::clicked, this, &SettingsView::setLoginItem);
    // Starts empty; refreshOthers() gives it its text and role and hides it when there is nothing
    // to say.
    m_loginNote = PageParts::caption(QString());
    m_loginNote->setObjectName(QStringLiteral("login note"));
    content.append({m_keepRunning, m_login, m_loginNote});
    return section(QStringLiteral("Open reckonette"), false, content);
}

// The outcome goes into two members that refreshOthers() reads: the problem, if any, and the state
// asked for afresh. If switching on fails and enabled() still says false, the box goes back to
// unticked and the note takes the Title role.
void SettingsView::setLoginItem(bool on)
{
    m_loginProblem = LoginItem::set(on);
    // The toggle shows what the desktop will do, not what was asked.
    m_loginItem = LoginItem::enabled();
    refresh();
}

QWidget* SettingsView::commandSection()
{
    m_install = PageParts::toggle(QStringLiteral("Install the calc command"));
    m_install->setObjectName(QStringLiteral("install calc"));
    connect(m_install, &Toggle::clicked, this, [this](bool on) {
        m_command.setToggle(on);
        // A refused or cancelled change leaves the box as the file system has it.
        refresh();
    });
    // Unlike the login note this caption is never hidden by refreshOthers(), which finds a text
    // for every state.
    m_commandNote = PageParts::caption(QString());
    m_commandNote->setObjectName(QStringLiteral("command note"));
    return section(QStringLiteral("Command line"), false, {m_install, m_commandNote});
}

QWidget* SettingsView::settingsFileSection()
{
    auto* exportButton = new FlatButton(QStringLiteral("Export…"));
    connect(exportButton, &QAbstractButton::clicked, this, [this] { m_preferences.exportFile(); });
    auto* importButton = new FlatButton(QStringLiteral("Import…"));
    connect(importButton, &QAbstractButton::clicked, this, [this] { m_preferences.importFile(); });
    return section(QStringLiteral("Settings file"), true,
                   {strip({exportButton, importButton}, -1, true),
                    PageParts::caption(QStringLiteral("Everything on this page, and the themes you made, in one file."))});
}

// Fills the controls of the Names, Cursor, Open reckonette and Command line sections, so their
// builders must have run first. The values come from three places: the preferences, the login
// state kept in m_loginItem, and m_command.
void SettingsView::refreshOthers()
{
    {
        // As with the line number menu, setting the selection must not come back through the
        // handler that stores the sign.
        const QSignalBlocker quiet(m_sign);
        m_sign->setSelection(int(m_preferences.nameSign()));
    }
    m_hops->setChecked(m_preferences.cursorHops());
    m_keepRunning->setChecked(m_preferences.stayInBackground());
    // Without a shortcut there is nothing to keep running for; the setting
    // keeps its value meanwhile.
    m_keepRunning->setEnabled(m_preferences.hotkey().has_value());
    // This is the state last kept in m_loginItem; a refresh does not ask the desktop again.
    m_login->setChecked(m_loginItem);
    m_install->setChecked(m_command.toggle());

    // An absent note hides the label, and its text is emptied too, so an old message cannot
    // linger. The role tells a failure (Title) from a plain remark (Soft).
    const std::optional<QString> note = loginNote();
    m_loginNote->setText(note.value_or(QString()));
    m_loginNote->setRole(m_loginProblem ? ThemedLabel::Role::Title : ThemedLabel::Role::Soft);
    m_loginNote->setVisible(note.has_value());

    // A problem takes precedence over the state: its text replaces both the "Something else"
    // message and the usage example until m_command no longer reports it.
    if (const std::optional<QString>& problem = m_command.problem()) {
        m_commandNote->setText(*problem);
        m_commandNote->setRole(ThemedLabel::Role::Title);
    } else {
        // Only State::Other gets the explanation; every other state shows the example, whether or
        // not the command is installed.
        m_commandNote->setText(m_command.state() == CommandLineTool::State::Other
                                   ? QStringLiteral("Something else is already at /usr/local/bin/calc, so it is left alone.")
                                   : QStringLiteral("calc \"20 kg in lb\" in a terminal answers 44.0925 lb."));
        m_commandNote->setRole(ThemedLabel::Role::Soft);
    }
}
