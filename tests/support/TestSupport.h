// SPDX-License-Identifier: MIT
#pragma once

#include "engine/LineResult.h"
#include "engine/ScriptContext.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QTemporaryDir;

#include <chrono>
#include <memory>
#include <ostream>

namespace TestSupport {

// Longer than anything takes on the busiest machine, so that only a hang
// reaches it. A check that something does not wait makes the wait it must
// not do at least this long, and then asks for less than this.
inline constexpr std::chrono::minutes hangLimit{1};
// The same in milliseconds, as QTest's waits take it.
inline constexpr int hangMs = int(std::chrono::milliseconds(hangLimit).count());

// Every test binary's first step: offscreen unless a test session says
// otherwise, throwaway data, configuration and runtime folders under `home`
// so nothing touches the user's own, and answers formatted and clocks read
// the same way on every machine. False when the folders cannot be made.
bool prepareProcess(const QTemporaryDir& home);

// xdotool's words that move the pointer to `point` of the top-level window
// `window`. Aimed by the window, not by the screen: a window manager may
// still be moving a window whose position the application last heard of.
QStringList pointerTo(quintptr window, QPoint point);

// A test fixture file under tests/fixtures.
QString fixture(const QString& name);

// Writes text to a file, creating its folder; true on success.
bool writeFile(const QString& path, const QByteArray& bytes);

// The script at `path`, loaded as the engine loads it; each line it logs
// is a test failure. Null when it cannot load.
std::unique_ptr<ScriptContext> loadScript(const QString& path);

// `text` loaded as a script file of its own, as loadScript does.
std::unique_ptr<ScriptContext> loadScriptText(const QByteArray& text);

// What may take the place of one of our files, and must neither stall a
// reader nor fill its memory.
enum class OddFile { Pipe, LinkToPipe, LinkToZero, LinkToRandom, Oversized };
inline constexpr OddFile oddFiles[] = {OddFile::Pipe, OddFile::LinkToPipe, OddFile::LinkToZero,
                                       OddFile::LinkToRandom, OddFile::Oversized};
const char* nameOf(OddFile kind);

// Puts one at `path`, creating its folder; an oversized file is one byte
// over `limit` (sparse, so it costs no disk). A link's pipe lies beside it,
// its name ending in ".pipe".
bool plantOddFile(const QString& path, OddFile kind, qint64 limit);

} // namespace TestSupport

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QRect& r, std::ostream* out)
{
    *out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

inline void PrintTo(const LineResult& r, std::ostream* out)
{
    static const char* const kinds[] = {"blank", "comment", "text", "answer", "assignment", "total", "subtotal", "error"};
    *out << "{" << kinds[int(r.kind)] << ", display=" << (r.display ? r.display->toStdString() : "-")
         << ", detail=" << (r.detail ? r.detail->toStdString() : "-")
         << ", variable=" << (r.variable ? r.variable->toStdString() : "-") << ", derived=" << r.derived << "}";
}
