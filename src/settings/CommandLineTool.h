// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The terminal command "calc" for every shell: a symbolic link at
// /usr/local/bin/calc to the application's own calc script, made and taken
// away by a shell run as root behind the desktop's password prompt. It tells
// whether the link path is free, holds our link or holds something else, and
// keeps the last failure to show. The state always comes from the file
// system, never from how a command ended. Main thread only; a privileged run
// blocks until the user has answered the prompt.
class CommandLineTool : public QObject {
    Q_OBJECT
public:
    enum class State {
        Absent,   // nothing at the link path
        Ours,     // a symbolic link to an installed calc script, even a dangling one
        Other,    // anything else: a link elsewhere, a file, a folder
    };

    static inline const QString linkPath = QStringLiteral("/usr/local/bin/calc");
    // The end of every path our link may point at: the script among the
    // resources of an installed (or built) reckonette.
    static inline const QString ourSuffix = QStringLiteral("/share/reckonette/calc");

    static inline const QString takenText = QStringLiteral("Something else is already at /usr/local/bin/calc.");
    static inline const QString notBuiltText = QStringLiteral("Only the built app can install it.");
    // Root would run what others can change; %1 is the place that lets them.
    static inline const QString othersWriteText =
        QStringLiteral("reckonette lies in %1, a folder that other users can write to, so installing a link to it "
                       "would be unsafe.");
    static inline const QString notRootsText =
        QStringLiteral("reckonette lies in %1, a folder that can be changed without administrator rights, so "
                       "installing a link to it would be unsafe.");
    static inline const QString failedText = QStringLiteral("That didn't work.");

    // How one privileged run ended: whether it started at all, its exit
    // status and what it wrote on its standard error.
    struct Outcome {
        bool started = false;
        int status = 0;
        QString error;
    };
    // Runs a program with its arguments as root: the first argument is the
    // program. Waits for it however long the password prompt takes.
    using Runner = std::function<Outcome(const QStringList& command)>;

    struct Setup {
        QString link = linkPath;
        // The script a link points at; none where it cannot be installed.
        std::optional<QString> script;
        // Why, when there is no script.
        QString refusal = notBuiltText;
        Runner run;
    };

    // The one instance the settings page shows: the installed script when
    // it may be installed, and pkexec to run as root.
    static CommandLineTool& shared();

    // Reads the link path at once.
    explicit CommandLineTool(Setup setup, QObject* parent = nullptr);

    State state() const { return m_state; }
    const std::optional<QString>& problem() const { return m_problem; }

    // Reads the link path again.
    void refresh();
    // The settings page's checkbox: on while our link is there; turning it
    // on installs, turning it off removes.
    bool toggle() const { return m_state == State::Ours; }
    void setToggle(bool on);
    void install();
    void uninstall();

    // What is at a path as told by lstat and readlink: the destination of a
    // symbolic link, whether anything at all is there.
    static State stateOf(const std::optional<QString>& destination, bool exists);
    // The privileged commands. The paths go in as arguments of a fixed
    // script, never into its text, so no character in them can change what
    // it does; the script checks the link path again as root.
    static QStringList installCommand(const QString& script, const QString& link);
    static QStringList removeCommand(const QString& link);
    // Exit status of the install script when it found something not ours at the link.
    static constexpr int takenStatus = 3;

    // The calc script at `script` when it may be linked from a folder on
    // root's PATH: it and `program` (the executable it runs) exist, and
    // neither they nor any folder above them can be changed by anyone but
    // root. Resolved to its real path, so no link on the way can move later.
    // Otherwise no script, and the reason to show.
    struct Installable {
        std::optional<QString> script;
        QString refusal;
    };
    static Installable installable(const QString& script, const QString& program);
    // A file or folder of that owner and mode can be changed by root alone.
    static bool onlyRootWrites(unsigned owner, unsigned mode);

    // One file or folder on the way from a file up to the root folder.
    struct Place {
        QString path;
        unsigned owner = 0;
        unsigned mode = 0;
    };
    // Why files may not be linked, given each one's way up (the file first):
    // the nearest folder other users can write to, else the highest place
    // that can be changed without root. None when root alone can change them.
    static std::optional<QString> refusal(const QList<QList<Place>>& ways);

    // Runs as root through pkexec at `program`: 126 is a dismissed prompt,
    // 127 a refusal or an error of pkexec itself.
    static Runner pkexec(const QString& program = QStringLiteral("/usr/bin/pkexec"));
    static constexpr int cancelledStatus = 126;
    static constexpr int refusedStatus = 127;

signals:
    void changed();

private:
    void run(const QStringList& command);

    Setup m_setup;
    State m_state = State::Absent;
    std::optional<QString> m_problem;
};
