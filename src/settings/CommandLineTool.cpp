// SPDX-License-Identifier: MIT
#include "settings/CommandLineTool.h"

#include "engine/Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// $1 is the script to link to, $2 the link. Whatever came to the link
// since the check before the prompt is left alone: status 3.
const QString installScript = QStringLiteral(
    "case $(/bin/readlink -- \"$2\") in\n"
    "*/share/reckonette/calc) ;;\n"
    "*) if [ -e \"$2\" ] || [ -L \"$2\" ]; then exit 3; fi ;;\n"
    "esac\n"
    "/bin/mkdir -p -- \"${2%/*}\" && /bin/ln -sfn -- \"$1\" \"$2\"\n");

// $1 is the link; anything but our link stays.
const QString removeScript = QStringLiteral(
    "case $(/bin/readlink -- \"$1\") in\n"
    "*/share/reckonette/calc) /bin/rm -f -- \"$1\" ;;\n"
    "esac\n");

std::optional<QString> linkDestination(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(native.constData(), buffer, sizeof buffer);
    if (n < 0)
        return std::nullopt;
    return QFile::decodeName(QByteArray(buffer, int(n)));
}

bool exists(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// The file and every folder above it, up to the root folder; none when the
// file is not there.
std::optional<QList<CommandLineTool::Place>> wayUp(const QString& path)
{
    QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    QList<CommandLineTool::Place> places;
    for (;;) {
        struct stat info {};
        if (::stat(QFile::encodeName(canonical).constData(), &info) != 0)
            return std::nullopt;
        places.append({canonical, unsigned(info.st_uid), unsigned(info.st_mode)});
        if (canonical == QLatin1String("/"))
            return places;
        canonical = QFileInfo(canonical).path();
    }
}

bool othersWrite(unsigned mode)
{
    return (mode & (S_IWGRP | S_IWOTH)) != 0;
}

} // namespace

CommandLineTool& CommandLineTool::shared()
{
    static CommandLineTool* const tool = [] {
        Setup setup;
        Installable calc = installable(QDir(Resources::folder()).filePath(QStringLiteral("calc")),
                                       Resources::executablePath());
        setup.script = std::move(calc.script);
        setup.refusal = std::move(calc.refusal);
        setup.run = pkexec();
        return new CommandLineTool(std::move(setup));
    }();
    return *tool;
}

CommandLineTool::CommandLineTool(Setup setup, QObject* parent) : QObject(parent), m_setup(std::move(setup))
{
    refresh();
}

CommandLineTool::State CommandLineTool::stateOf(const std::optional<QString>& destination, bool exists)
{
    if (destination)
        return destination->endsWith(ourSuffix) ? State::Ours : State::Other;
    return exists ? State::Other : State::Absent;
}

void CommandLineTool::refresh()
{
    const State state = stateOf(linkDestination(m_setup.link), exists(m_setup.link));
    if (state == m_state)
        return;
    m_state = state;
    emit changed();
}

void CommandLineTool::setToggle(bool on)
{
    if (on)
        install();
    else
        uninstall();
}

void CommandLineTool::install()
{
    refresh();
    if (m_state == State::Other) {
        m_problem = takenText;
        emit changed();
        return;
    }
    if (!m_setup.script) {
        m_problem = m_setup.refusal;
        emit changed();
        return;
    }
    run(installCommand(*m_setup.script, m_setup.link));
}

void CommandLineTool::uninstall()
{
    refresh();
    // Only our own link is ever taken away.
    if (m_state == State::Ours)
        run(removeCommand(m_setup.link));
}

void CommandLineTool::run(const QStringList& command)
{
    m_problem.reset();
    emit changed();
    const Outcome outcome = m_setup.run ? m_setup.run(command) : Outcome{};
    if (!outcome.started || outcome.status == refusedStatus) {
        m_problem = failedText;
    } else if (outcome.status == takenStatus) {
        m_problem = takenText;
    } else if (outcome.status != 0 && outcome.status != cancelledStatus) {
        const QString said = outcome.error.trimmed();
        m_problem = said.isEmpty() ? failedText : said;
    }
    refresh();
    emit changed();
}

QStringList CommandLineTool::installCommand(const QString& script, const QString& link)
{
    return {QStringLiteral("/bin/sh"), QStringLiteral("-c"), installScript, QStringLiteral("sh"), script, link};
}

QStringList CommandLineTool::removeCommand(const QString& link)
{
    return {QStringLiteral("/bin/sh"), QStringLiteral("-c"), removeScript, QStringLiteral("sh"), link};
}

bool CommandLineTool::onlyRootWrites(unsigned owner, unsigned mode)
{
    return owner == 0 && !othersWrite(mode);
}

std::optional<QString> CommandLineTool::refusal(const QList<QList<Place>>& ways)
{
    // Other users are the wider opening, and the folder the files lie in
    // nearest is the one to name.
    for (const QList<Place>& way : ways) {
        for (const Place& place : way) {
            if (othersWrite(place.mode))
                return othersWriteText.arg(place.path);
        }
    }
    // Everything under a folder of the user's own is the user's to change:
    // that folder, the highest, is the one to name.
    for (const QList<Place>& way : ways) {
        for (auto place = way.crbegin(); place != way.crend(); ++place) {
            if (!onlyRootWrites(place->owner, place->mode))
                return notRootsText.arg(place->path);
        }
    }
    return std::nullopt;
}

CommandLineTool::Installable CommandLineTool::installable(const QString& script, const QString& program)
{
    // Root's PATH would run the script, and the script runs the program:
    // neither may be open to a change by an ordinary user.
    const std::optional<QList<Place>> programWay = wayUp(program);
    const std::optional<QList<Place>> scriptWay = wayUp(script);
    if (!programWay || !scriptWay)
        return {std::nullopt, notBuiltText};
    if (std::optional<QString> why = refusal({*programWay, *scriptWay}))
        return {std::nullopt, std::move(*why)};
    return {scriptWay->constFirst().path, QString()};
}

CommandLineTool::Runner CommandLineTool::pkexec(const QString& program)
{
    return [program](const QStringList& command) {
        QProcess process;
        process.setProgram(program);
        process.setArguments(command);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start();
        if (!process.waitForStarted(-1))
            return Outcome{};
        // No time limit: the user may still be typing the password.
        process.waitForFinished(-1);
        if (process.exitStatus() != QProcess::NormalExit)
            return Outcome{true, refusedStatus, QString()};
        return Outcome{true, process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
    };
}
