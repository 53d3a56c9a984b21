// SPDX-License-Identifier: MIT
#include "PlatformGuard.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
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

constexpr QByteArrayView noDisplay = "reckonette: the window needs a display (DISPLAY or WAYLAND_DISPLAY); to answer in "
                                     "the terminal use reckonette --calc \"2+2\"\n";

std::string copy(const char* text)
{
    return text ? std::string(text) : std::string();
}

// One line on why Qt could not start, from what it said before giving up:
// a platform that does not exist here, else no window system to reach.
QByteArray sayWhy(const std::vector<Held>& said)
{
    static const QRegularExpression missing(QStringLiteral("Could not find the Qt platform plugin \"([^\"]*)\""));
    QString name;
    for (const Held& h : said) {
        if (h.text.contains(QLatin1String("could not connect to display"), Qt::CaseInsensitive))
            return noDisplay.toByteArray();
        if (const QRegularExpressionMatch m = missing.match(h.text); m.hasMatch())
            name = m.captured(1);
    }
    if (name.isNull())
        return noDisplay.toByteArray();
    return "reckonette: the window cannot start: there is no Qt platform \"" + name.toUtf8() + "\" (QT_QPA_PLATFORM)\n";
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
