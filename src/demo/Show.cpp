// SPDX-License-Identifier: MIT
#include "demo/Show.h"

#include "app/SettingsWindow.h"
#include "app/SheetOpener.h"
#include "demo/Check.h"
#include "demo/Demo.h"
#include "demo/Log.h"
#include "engine/AtomicFile.h"
#include "model/Library.h"
#include "model/Preferences.h"
#include "model/Sheet.h"

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cerrno>

namespace {

// 64 bits wide, so an age in days times this is worked out in 64 bits: 20 days are 1728000
// seconds.
constexpr qint64 secondsADay = 86400;
constexpr double sampleSettles = 0.3;   // for a sample's answers to come
constexpr double companionWakes = 0.6;
constexpr int settingsBelowTop = 14;    // the settings window under the stage's top

QRect firstScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

} // namespace

QList<std::pair<QString, int>> Show::others()
{
    // Needs at least four samples, since at() requires a valid index. setUp() adds them in this
    // order.
    const QStringList samples = Check::samples();
    return {{samples.at(0), 1}, {samples.at(1), 3}, {samples.at(2), 9}, {samples.at(3), 20}};
}

QString Show::sayLine(const std::optional<QString>& keys, const std::optional<QString>& text, bool active)
{
    // Missing keys or text become empty strings and the spaces around them stay, so a caption
    // without keys logs two spaces after "demo:". Both are filled in by one arg() call, so a "%1"
    // within a caption would be kept as it is.
    return QStringLiteral("demo: %1 %2 active=%3")
        .arg(keys.value_or(QString()), text.value_or(QString()),
             active ? QStringLiteral("true") : QStringLiteral("false"));
}

Show::Show(Sheet& sheet, QObject* parent) : QObject(parent), m_sheet(&sheet), m_stage(SheetOpener::window())
{
    // Connected before takeClipboard() reads the clipboard, so changes are counted from the start.
    // The mode check leaves out the mouse selection, which X11 reports through the same signal.
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            ++m_clipboardChanges;
    });
    takeClipboard();
}

Show::~Show()
{
    // The function given to SettingsWindow in setUp() holds a pointer to m_stage, so it has to be
    // cleared before this object's members go.
    SettingsWindow::setSpot({});
}

void Show::takeClipboard()
{
    // The data belongs to the clipboard and may go when its contents change, so the bytes of each
    // format are copied now for finish() to put back.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (data) {
        for (const QString& format : data->formats()) {
            // A format the owner cannot give is left out.
            const QByteArray bytes = data->data(format);
            if (!bytes.isNull())
                m_clipboard.append({format, bytes});
        }
    }
    // Takes the present change count as known; finish() compares the two counts to tell whether
    // someone else has changed the clipboard since.
    refreshClipboard();
}

QString Show::grabName(int scene)
{
    // Padded to two digits: 7 gives "scene-07.png", and 100 keeps its three digits.
    return QStringLiteral("scene-%1.png").arg(scene, 2, 10, QLatin1Char('0'));
}

bool Show::keepGrab(const QPixmap& picture, const QString& file)
{
    QByteArray png;
    QBuffer buffer(&png);
    // Starts as a failure, so an encoding that does not succeed falls through to the warning. The
    // PNG is made in memory first, and `file` is not touched until the picture is complete.
    AtomicFile::Outcome written = AtomicFile::Outcome::failed(EINVAL, QStringLiteral("it could not be made a PNG"));
    if (buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"))
        written = AtomicFile::write(file, png);
    if (!written)
        qCWarning(lcDemo, "reckonette: could not save the picture %s: %s",
                  qUtf8Printable(QDir::toNativeSeparators(file)), qUtf8Printable(written.reason));
    return bool(written);
}

void Show::nextScene()
{
    // The picture is taken before the count goes up, so it bears the number of the scene that is
    // ending. At the first call m_scene is 0 and there is no scene to picture yet.
    if (m_scene > 0 && qEnvironmentVariableIsSet("RECKONETTE_DEMO_GRABS")) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect stage = m_stage.frame();
            const QString file = QDir(qEnvironmentVariable("RECKONETTE_DEMO_GRABS")).filePath(grabName(m_scene));
            keepGrab(screen->grabWindow(0, stage.x(), stage.y(), stage.width(), stage.height()), file);
        }
    }
    ++m_scene;
}

void Show::say(const std::optional<QString>& keys, const std::optional<QString>& text)
{
    // Has to come before the caption changes, or the picture of the ending scene would show the
    // next one's words.
    nextScene();
    m_stage.caption().say(keys, text);
    // The keys as the caption shows them.
    Demo::log(sayLine(m_stage.caption().keys(), text,
                      QGuiApplication::applicationState() == Qt::ApplicationActive));
}

void Show::keepSettings()
{
    // Once: a second show keeps the settings the user had before the first.
    const QString settings = Preferences::shared().filePath();
    const QString backup = QFileInfo(settings).dir().filePath(QLatin1String(settingsBackup));
    // Without a settings file there is nothing to copy. A copy that fails, here or below, is
    // logged and the show goes on.
    if (QFileInfo::exists(backup) || !QFileInfo(settings).isFile())
        return;
    QFile file(settings);
    if (!file.open(QIODevice::ReadOnly)) {
        Demo::log(QStringLiteral("demo: could not keep a copy of the settings in \"%1\": %2")
                      .arg(backup, file.errorString()));
        return;
    }
    if (const AtomicFile::Outcome written = AtomicFile::write(backup, file.readAll()); !written)
        Demo::log(QStringLiteral("demo: could not keep a copy of the settings in \"%1\": %2")
                      .arg(backup, written.reason));
}

Demo::Task Show::addSamples()
{
    Sheet& sheet = *m_sheet;
    Library& library = sheet.library();
    for (const auto& [text, age] : others()) {
        // Looked up afresh for each sample, since create() below changes the library. A sample
        // whose exact text is already there is skipped, so repeated shows do not pile up copies.
        const QList<Library::Doc>& live = library.docs();
        if (std::any_of(live.cbegin(), live.cend(), [&text](const Library::Doc& doc) { return doc.text == text; }))
            continue;
        // The sheet's present text is saved before a new document takes its place.
        sheet.saveNow();
        library.create();
        sheet.show(false);
        sheet.setText(text);
        co_await Demo::pause(sampleSettles);
        library.save(text);
        // Dated, so the finder lists them as written over the past weeks; a
        // date that cannot be set is left as it is.
        library.backdate(library.currentID(), QDateTime::currentDateTimeUtc().addSecs(-age * secondsADay));
    }
}

Demo::Task Show::setUp()
{
    // Comes first, because the lines after it change the preferences and the copy must hold the
    // user's own values.
    keepSettings();
    Preferences& preferences = Preferences::shared();
    preferences.setMode(Preferences::Mode::Light);
    preferences.resetFontSize();
    preferences.setLineNumbers(Preferences::LineNumbers::Off);
    preferences.setCursorHops(false);
    Sheet& sheet = *m_sheet;
    sheet.setAnswersHidden(false);
    sheet.setColumn(std::nullopt);

    // Each sample added becomes the current document, so the samples have to be in place before
    // the fresh sheet is created.
    co_await addSamples();

    // A fresh sheet to type on.
    sheet.saveNow();
    sheet.library().create();
    sheet.show(false);
    sheet.setFinding(false);
    preferences.setOnTop(false);

    // The companion goes beside the frame the window manager gave the sheet
    // window in the stage, not the one Qt last heard of.
    co_await m_stage.settleSheet();
    if (SheetOpener::window())
        m_companion.start(m_stage.sheetWindowFrame(), firstScreen());
    co_await Demo::pause(companionWakes);
    // The companion is started and given time to wake before this, because the stage is shown with
    // its process id.
    m_stage.show(m_companion.pid());

    // The settings window opens on the stage, centred, just below its top.
    SettingsWindow::setSpot([stage = &m_stage](QSize size) {
        const QRect frame = stage->frame();
        return QRect(QPoint(frame.x() + frame.width() / 2 - size.width() / 2, frame.y() + settingsBelowTop), size);
    });
}

void Show::finish()
{
    // Done before the clipboard check, so the companion is asked to quit even when the clipboard
    // is left alone.
    m_companion.end();
    // The copies the show made go; a copy of someone else's stays.
    if (m_clipboardChanges != m_clipboardCount || m_clipboard.isEmpty())
        return;
    // Not deleted here, because setMimeData() hands the object over to the clipboard.
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : std::as_const(m_clipboard))
        data->setData(format, bytes);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}
