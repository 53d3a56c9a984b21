// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QProcess;

// The companion program: another program, named by RECKONETTE_DEMO_OTHER,
// that plays a second application beside the sheet while the show is
// recorded. The show starts it with its window's place and steers it with
// signals on the session bus; it never waits for an answer. Without the
// variable, the program or a bus, the show goes on alone.
class Companion : public QObject {
    Q_OBJECT
public:
    // Where the signals go on the session bus; the member is the signal.
    static constexpr char path[] = "/app/reckonette/demo/other";
    static constexpr char interface[] = "app.reckonette.demo.other";

    // The program's five arguments for a sheet window with the frame
    // `sheet` on a desktop whose first screen is `screen` (global
    // coordinates): its window's left edge and bottom edge measured up
    // from the bottom of the first screen, its width and height, and how
    // far it slides (to the left).
    static QStringList arguments(const QRect& sheet, const QRect& screen);
    // The program a variable names, as a path from the current folder.
    static QString program(const QString& variable);

    explicit Companion(QObject* parent = nullptr);
    ~Companion() override;

    // Starts the program RECKONETTE_DEMO_OTHER names, when it does and the
    // program can be started.
    void start(const QRect& sheet, const QRect& screen);
    std::optional<qint64> pid() const;

    // "show", "front", "slide", "hide" or "quit"; false when no bus took it.
    static bool signal(const QString& member);
    // Signals "quit" and ends the program, without waiting for it.
    void end();

private:
    std::unique_ptr<QProcess> m_process;
};
