// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CalcEngine.h"
#include "engine/DataFile.h"
#include "engine/Syntax.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The terminal mode: questions from the command line or standard input,
// answered as one sheet by an engine of its own.
namespace CalcCommand {

inline constexpr int exitSuccess = 0;
inline constexpr int exitFailure = 1;
inline constexpr int exitUsage = 64;

// Standard input is read up to this much, as much as a sheet may hold.
inline constexpr qint64 inputLimit = DataFile::sheetLimit;

// Where the terminal mode reads and writes. A writer returns false when the
// text could not be written.
struct Streams {
    std::function<bool(const QByteArray&)> out;
    std::function<bool(const QByteArray&)> err;
    std::function<DataFile::Contents()> readInput;   // at most inputLimit bytes
    std::function<bool()> inputIsTerminal;
};

// The process's own standard streams.
Streams standardStreams();

QString usage();
QString version();
QString failureMessage();

// `args` are the arguments after "--calc". `options` configure the engine;
// their data folder (empty for the application's) also holds settings.json.
int run(const QStringList& args, const Streams& io, EngineOptions options = {});

// One question from the arguments, else the lines of standard input.
struct Questions {
    enum Outcome {
        Asked,
        Usage,        // no arguments, and standard input is a terminal
        Unreadable,   // standard input failed or was too long
    };
    Outcome outcome = Asked;
    QStringList lines;
    QString problem;   // what to tell, when unreadable
};
Questions questions(const QStringList& args, const Streams& io);

// The naming sign stored in settings.json in the data folder; ":=" when the
// file or its "nameSign" is missing or odd.
Syntax::Sign sign(const QString& dataFolder);

} // namespace CalcCommand
