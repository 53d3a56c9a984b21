// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// Where the program's own log lines go. Every message of a "reckonette.*"
// category is written to the system log at its level, its text as it is,
// so the terminal's output stays the answers alone; every other message
// (Qt's own warnings) goes on to the handler that was there before.
namespace LogSink {

// Writes one line to the system log; `priority` is a syslog(3) priority.
using Writer = void (*)(int priority, const char* text);

// Puts the sink in front of the current message handler; syslog(3) writes
// when `writer` is null. A second call only changes the writer.
void install(Writer writer = nullptr);

// Puts back the handler that was there before install, when the sink is
// still the one in front.
void uninstall();

// Whether messages of this category go to the system log.
bool routes(const char* category);

// The syslog(3) priority of a message type.
int priority(QtMsgType type);

} // namespace LogSink
