// SPDX-License-Identifier: MIT
#pragma once

#include "demo/Companion.h"
#include "demo/Input.h"
#include "demo/Stage.h"
#include "demo/Task.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QPixmap;
class QWidget;
class Sheet;
class SheetTextView;

// One run of the show: the stage around the sheet window, the set-up that
// puts the settings and the library in a known state, the captioned script,
// and the finish that gives the user the clipboard back. It drives the
// application as a person would, through keys, text and mouse gestures sent
// inside the process on one queue. Main thread only; built once the sheet
// window exists.
class Show : public QObject {
    Q_OBJECT
public:
    // The sample sheets the set-up adds, with their age in days.
    static QList<std::pair<QString, int>> others();
    // The copy of the user's settings the show keeps before it changes them.
    static constexpr char settingsBackup[] = "settings.json.before-demo";

    // The line the caption logs: "demo: ", the keys, a space, the sentence,
    // " active=" and whether the application is active.
    static QString sayLine(const std::optional<QString>& keys, const std::optional<QString>& text, bool active);

    explicit Show(Sheet& sheet, QObject* parent = nullptr);
    ~Show() override;

    Stage& stage() { return m_stage; }

    // The whole show: the set-up, then every scene (Script.cpp).
    Demo::Task run();
    // Asks the companion program to quit and gives back the clipboard as it
    // was, unless someone else changed it meanwhile.
    void finish();

    // What every scene starts with: one log line, then the caption.
    void say(const std::optional<QString>& keys, const std::optional<QString>& text);
    // Ends the scene on stage and starts the next; say() does it first.
    void nextScene();
    // The picture of the stage at the end of scene `scene`
    // ("scene-07.png") in the folder RECKONETTE_DEMO_GRABS names, for
    // people to look at the show without recording it.
    static QString grabName(int scene);
    // Writes such a picture to `file` as a PNG, as every file is written
    // (AtomicFile::write: never through a link). False, said in the log,
    // when it could not.
    static bool keepGrab(const QPixmap& picture, const QString& file);

    // Synthetic input (ShowInput.cpp, ShowGestures.cpp). Each ends early,
    // doing nothing more, when what it acts on is missing.
    Demo::Task key(Input::Key key, int times = 1, double gap = 0.25);
    Demo::Task type(QString text, double pace);
    Demo::Task choose(QString title);
    Demo::Task clickAnswer(qsizetype line);
    Demo::Task dragEdge(double dx);
    Demo::Task clickThemeSwitch();
    Demo::Task click(QString mark);
    Demo::Task reveal(QString mark);

    // The sheet's text view, null when there is none.
    static SheetTextView* textView();

private:
    Demo::Task setUp();
    Demo::Task addSamples();
    void keepSettings();
    void takeClipboard();
    // The clipboard's own changes since the start, as far as we know.
    void refreshClipboard() { m_clipboardCount = m_clipboardChanges; }

    // The window a key goes to, and making it active so its shortcuts work.
    static QWidget* keyWindow();
    Demo::Task activate(QWidget* window);
    // The one queue all input goes through, in the order sent.
    static void send(const Input::Key& key);
    static void send(const QString& text);
    // A mouse gesture: pressed on the widget under `at` in `window`, moved
    // and released on that same widget. An aim gives the point when the
    // event is delivered, not when it is sent.
    using Aim = std::function<QPointF()>;
    void press(QWidget* window, QPointF at);
    void press(QWidget* window, Aim aim);
    void drag(QPointF at);
    void release(QPointF at);
    void release(Aim aim);
    // The text view's answers, edge and cursor as a real pointer at a point
    // of its viewport would make them.
    static void hover(QPointF at);
    void hidePointer();
    // Waits a moment for a window just shown to come on the screen.
    Demo::Task onScreen(QWidget* window);

    QPointer<Sheet> m_sheet;
    Stage m_stage;
    Companion m_companion;
    // The clipboard as it was: its formats and their data.
    QList<std::pair<QString, QByteArray>> m_clipboard;
    quint64 m_clipboardChanges = 0;
    quint64 m_clipboardCount = 0;
    QPointer<QWidget> m_pressed;   // the widget a mouse gesture goes to
    int m_scene = 0;               // the scene on stage, from 1
};
