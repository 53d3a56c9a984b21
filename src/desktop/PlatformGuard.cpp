// SPDX-License-Identifier: MIT
#include "PlatformGuard.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Held {
    QtMsgType type;
    std::string file;
    int line;
    std::string function;
    std::string category;
    QString text;
};

struct Guarding {
    std::function<void()> beforeExit;
    QtMessageHandler previous = nullptr;
    std::mutex mutex;
    std::vector<Held> held;
};

// Static: another thread may still be writing a message as the guard goes.
Guarding guarding;

// A line on why the window cannot start, and the way that works without one.
QByteArray line(const QByteArray& why)
{
    return "reckonette: " + why + "; to answer in the terminal use reckonette --calc \"2+2\"\n";
}

std::string copy(const char* text)
{
    return text ? std::string(text) : std::string();
}

// One line on why Qt could not start, from what it said before giving up:
// the display named in DISPLAY or WAYLAND_DISPLAY could not be reached, a
// platform that does not exist here, else no display named at all.
QByteArray sayWhy(const std::vector<Held>& said)
{
    static const QRegularExpression notFound(QStringLiteral("Could not find the Qt platform plugin \"([^\"]*)\""));
    static const QRegularExpression notLoaded(
        QStringLiteral("Could not load the Qt platform plugin \"([^\"]*)\".*even though it was found"));
    bool unreachableX = false;
    QStringList missing;
    QStringList failed;
    for (const Held& h : said) {
        unreachableX = unreachableX || h.text.contains(QLatin1String("could not connect to display"), Qt::CaseInsensitive);
        if (const QRegularExpressionMatch m = notFound.match(h.text); m.hasMatch())
            missing.append(m.captured(1));
        if (const QRegularExpressionMatch m = notLoaded.match(h.text); m.hasMatch())
            failed.append(m.captured(1));
    }
    // Unasked, Qt tries Wayland first where WAYLAND_DISPLAY is set, whether
    // or not it has the platform for it.
    const bool waylandGuessed =
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && missing.removeAll(QStringLiteral("wayland")) > 0;
    const QByteArray x = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const auto unreachable = [](const QByteArray& name, const char* variable) {
        return line("the window could not reach the display \"" + name + "\" named in " + variable);
    };
    if (unreachableX && !x.isEmpty())
        return unreachable(x, "DISPLAY");
    if (failed.contains(QLatin1String("wayland")) && !wayland.isEmpty())
        return unreachable(wayland, "WAYLAND_DISPLAY");
    if (!missing.isEmpty())
        return "reckonette: the window cannot start: there is no Qt platform \"" + missing.first().toUtf8()
            + "\" (QT_QPA_PLATFORM)\n";
    if (waylandGuessed && !wayland.isEmpty() && x.isEmpty())
        return line("the window cannot use the display \"" + wayland
                    + "\" named in WAYLAND_DISPLAY: there is no Qt platform \"wayland\" here, and DISPLAY names no X "
                      "display");
    return line("the window needs a display (DISPLAY or WAYLAND_DISPLAY)");
}

void watch(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        std::lock_guard lock(guarding.mutex);
        guarding.held.push_back(
            {type, copy(context.file), context.line, copy(context.function), copy(context.category), text});
        return;
    }
    QByteArray line;
    {
        std::lock_guard lock(guarding.mutex);
        line = sayWhy(guarding.held);
    }
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    if (guarding.beforeExit)
        guarding.beforeExit();
    ::_exit(1);
}

} // namespace

PlatformGuard::PlatformGuard(std::function<void()> beforeExit)
{
    guarding.beforeExit = std::move(beforeExit);
    guarding.previous = qInstallMessageHandler(watch);
}

PlatformGuard::~PlatformGuard()
{
    qInstallMessageHandler(guarding.previous);
    std::vector<Held> held;
    {
        std::lock_guard lock(guarding.mutex);
        held.swap(guarding.held);
    }
    for (const Held& h : held) {
        const QMessageLogContext context(h.file.empty() ? nullptr : h.file.c_str(), h.line,
                                         h.function.empty() ? nullptr : h.function.c_str(),
                                         h.category.empty() ? nullptr : h.category.c_str());
        if (guarding.previous)
            guarding.previous(h.type, context, h.text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(h.type, context, h.text)));
    }
    guarding.beforeExit = {};
}
