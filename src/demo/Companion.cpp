// SPDX-License-Identifier: MIT
#include "demo/Companion.h"

#include "demo/Log.h"
#include "demo/Stage.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>

namespace {

constexpr int width = 280;
constexpr int height = 196;
constexpr int below = 22;        // its bottom edge below the sheet window's
constexpr int leftOfMiddle = 10;
constexpr double slide = -0.55;  // of the sheet window's width

} // namespace

QStringList Companion::arguments(const QRect& sheet, const QRect& screen)
{
    // The program takes positions with y going up from the bottom of the
    // first screen, as its own desktop measures them.
    const double left = sheet.x() + sheet.width() / 2.0 - leftOfMiddle;
    const double bottom = double(screen.y() + screen.height()) - (sheet.y() + sheet.height()) - below;
    return {Stage::number(left), Stage::number(bottom), Stage::number(width), Stage::number(height),
            Stage::number(sheet.width() * slide)};
}

QString Companion::program(const QString& variable)
{
    // QProcess looks a bare name up on PATH, never in the current folder.
    return QFileInfo(variable).absoluteFilePath();
}

Companion::Companion(QObject* parent) : QObject(parent) {}

Companion::~Companion()
{
    // Destroying a QProcess kills the program and waits for it to go; the
    // program was asked to end and may take its time, which the show
    // never waits for.
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process.release()->setParent(nullptr);
}

void Companion::start(const QRect& sheet, const QRect& screen)
{
    if (!qEnvironmentVariableIsSet("RECKONETTE_DEMO_OTHER"))
        return;
    auto process = std::make_unique<QProcess>();
    process->setProgram(program(qEnvironmentVariable("RECKONETTE_DEMO_OTHER")));
    process->setArguments(arguments(sheet, screen));
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setInputChannelMode(QProcess::ForwardedInputChannel);
    process->start();
    // A program that cannot start leaves the show alone: the show goes on
    // without it, and only the log says why.
    if (process->waitForStarted())
        m_process = std::move(process);
    else
        qCWarning(lcDemo, "reckonette: could not start the demo's other program %s: %s",
                  qUtf8Printable(process->program()), qUtf8Printable(process->errorString()));
}

std::optional<qint64> Companion::pid() const
{
    if (!m_process || m_process->state() != QProcess::Running)
        return std::nullopt;
    return m_process->processId();
}

bool Companion::signal(const QString& member)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected()
           && bus.send(QDBusMessage::createSignal(QLatin1String(path), QLatin1String(interface), member));
}

void Companion::end()
{
    signal(QStringLiteral("quit"));
    if (m_process)
        m_process->terminate();
}
