// SPDX-License-Identifier: MIT
#include "terminal/CalcCommand.h"

#include "engine/DataFile.h"
#include "engine/Home.h"
#include "engine/WriteAll.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

namespace CalcCommand {

namespace {

QByteArray line(const QString& text)
{
    return text.toUtf8() + '\n';
}

} // namespace

Streams standardStreams()
{
    return {
        [](const QByteArray& bytes) { return writeAll(STDOUT_FILENO, bytes); },
        [](const QByteArray& bytes) { return writeAll(STDERR_FILENO, bytes); },
        [] { return DataFile::readStream(STDIN_FILENO, inputLimit); },
        [] { return ::isatty(STDIN_FILENO) == 1; },
    };
}

QString usage()
{
    return QStringLiteral("usage: calc \"20 kg in lb\"\n"
                          "       calc 3pm tokyo in london\n"
                          "       printf 'price := $8 \u00d7 3\\nprice in eur\\n' | calc\n"
                          "\n"
                          "Answers the way reckonette does.");
}

QString version()
{
    // The macro must expand to a string literal, since QStringLiteral works at compile time.
    return QStringLiteral(RECKONETTE_VERSION);
}

QString failureMessage()
{
    return QStringLiteral("reckonette can't read that yet");
}

// Meant for a status other than a successful read: whatever is not TooLarge gets the general
// message.
QString inputMessage(DataFile::Status status)
{
    if (status == DataFile::Status::TooLarge)
        return QStringLiteral("reckonette reads at most %1 MiB of questions at once")
            .arg(inputLimit / DataFile::mebibyte);
    return QStringLiteral("reckonette couldn't read its standard input");
}

Questions questions(const QStringList& args, const Streams& io)
{
    // The shell has already split the words, so they are joined again: 3pm, tokyo, in, london
    // become the one line "3pm tokyo in london".
    if (!args.isEmpty())
        return {Questions::Asked, {args.join(u' ')}, {}};
    // Asked before reading, or a bare call at a terminal would sit waiting for typed input instead
    // of showing the usage.
    if (io.inputIsTerminal())
        return {Questions::Usage, {}, {}};
    const DataFile::Contents input = io.readInput();
    if (!input.isRead())
        return {Questions::Unreadable, {}, inputMessage(input.status)};
    // Malformed bytes become U+FFFD: a stray byte must not cost the answers.
    QStringList pieces = QString::fromUtf8(input.bytes).split(u'\n');
    // Only blank lines at the end go: "a\n\nb\n\n" becomes a, an empty line and b. The inner blank
    // line stays, so answers keep the positions of their questions. Empty input leaves no lines at
    // all.
    while (!pieces.isEmpty() && pieces.back().isEmpty())
        pieces.removeLast();
    return {Questions::Asked, pieces, {}};
}

// Reads the file directly, without the engine, and falls back at every step: an unreadable file,
// JSON that is not an object, a value that is not a string, and a string signFromText doesn't
// know.
Syntax::Sign sign(const QString& dataFolder)
{
    const DataFile::Contents settings =
        DataFile::read(QDir(dataFolder).filePath(QStringLiteral("settings.json")), DataFile::smallLimit);
    if (!settings.isRead())
        return Syntax::Sign::Define;
    const QJsonDocument document = QJsonDocument::fromJson(settings.bytes);
    if (!document.isObject())
        return Syntax::Sign::Define;
    const QJsonValue value = document.object().value(QStringLiteral("nameSign"));
    if (!value.isString())
        return Syntax::Sign::Define;
    return Syntax::signFromText(value.toString()).value_or(Syntax::Sign::Define);
}

int run(const QStringList& args, const Streams& io, EngineOptions options)
{
    // The flags count only as the sole argument; with more words after it, "--help" is part of a
    // question.
    const bool one = args.size() == 1;
    if (one && (args.front() == u"-h" || args.front() == u"--help"))
        return io.out(line(usage())) ? exitSuccess : exitFailure;
    if (one && args.front() == u"--version")
        return io.out(line(version())) ? exitSuccess : exitFailure;

    const Questions asked = questions(args, io);
    if (asked.outcome == Questions::Usage) {
        // Whether this write succeeds is not looked at, as the exit code reports the failure
        // anyway.
        io.err(line(usage()));
        return exitUsage;
    }
    if (asked.outcome == Questions::Unreadable) {
        io.err(line(asked.problem));
        return exitFailure;
    }

    // Settled here rather than left to the engine, because sign() needs the same folder.
    if (options.dataFolder.isEmpty())
        options.dataFolder = Home::url();
    // Copied out first: options is moved into the engine below, and the folder is still needed
    // after that.
    const QString dataFolder = options.dataFolder;
    options.briefLines = asked.lines.size();
    // Only answers and the messages of errors are written.
    options.explanations = false;
    options.blockTotals = false;
    // Declared outside the block so that the answers outlive the engine.
    QList<LineResult> results;
    {
        CalcEngine engine(true, std::move(options));
        if (const auto& error = engine.loadError()) {
            io.err(line(*error));
            return exitFailure;
        }
        results = engine.evaluateNow(asked.lines, sign(dataFolder), false);
        // The engine ends here, with whatever rates refresh it still runs,
        // before anything is written.
    }

    // A single line, typed or piped, has its failure told on the error stream and in the exit
    // code. Of a detail of several lines only the first is shown.
    if (asked.lines.size() == 1) {
        const LineResult& result = results.front();
        if (result.display)
            return io.out(line(*result.display)) ? exitSuccess : exitFailure;
        const QString message = result.detail ? result.detail->section(u'\n', 0, 0) : failureMessage();
        io.err(line(message));
        return exitFailure;
    }

    QByteArray text;
    for (const LineResult& result : results)
        text += line(result.display.value_or(QString()));
    // An answer that cannot be written is a failure, not a success.
    return io.out(text) ? exitSuccess : exitFailure;
}

} // namespace CalcCommand
