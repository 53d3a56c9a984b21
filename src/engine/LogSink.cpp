// SPDX-License-Identifier: MIT
#include "engine/LogSink.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <syslog.h>

namespace {

// Splits Qt's messages by category once install() has made route() the message handler. Those with
// this prefix go to the writer as UTF-8; the others go to the handler kept in previous, or to
// stderr when that is null. Both pointers are atomic because install() and uninstall() may change
// them while other threads log.
constexpr char ourPrefix[] = "reckonette.";

void toSystemLog(int priority, const char* text)
{
    ::syslog(priority, "%s", text);
}

// Read on whatever thread logs; set before the handler is installed.
std::atomic<LogSink::Writer> writer{toSystemLog};
std::atomic<QtMessageHandler> previous{nullptr};

void route(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (LogSink::routes(context.category)) {
        writer.load()(LogSink::priority(type), text.toUtf8().constData());
        return;
    }
    if (const QtMessageHandler next = previous.load()) {
        next(type, context, text);
        return;
    }
    // Reached too by a message that arrives after the first install() has set the handler but
    // before it has stored the previous one.
    std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, text)));
}

} // namespace

namespace LogSink {

void install(Writer chosen)
{
    writer.store(chosen ? chosen : toSystemLog);
    // Installed twice, the sink would hand messages on to itself.
    if (const QtMessageHandler before = qInstallMessageHandler(route); before != route)
        previous.store(before);
}

void uninstall()
{
    // Qt tells which handler is in front only by replacing it, so the old one goes in first and
    // the answer is checked afterwards.
    const QtMessageHandler front = qInstallMessageHandler(previous.load());
    // Someone came in front meanwhile: theirs stays.
    if (front != route)
        qInstallMessageHandler(front);
    writer.store(toSystemLog);
}

bool routes(const char* category)
{
    // The length leaves out the terminating null, making this a prefix test; a null category is
    // not ours.
    return category && std::strncmp(category, ourPrefix, sizeof ourPrefix - 1) == 0;
}

int priority(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return LOG_DEBUG;
    case QtInfoMsg:
        return LOG_INFO;
    case QtWarningMsg:
        return LOG_WARNING;
    case QtCriticalMsg:
        return LOG_CRIT;
    case QtFatalMsg:
        return LOG_ALERT;
    }
    return LOG_WARNING;
}

} // namespace LogSink
