// SPDX-License-Identifier: MIT
#include "model/SheetText.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <algorithm>

namespace SheetText {

namespace {

const QString answerSign = QStringLiteral("  = ");

const LineResult* answered(const QList<LineResult>& results, qsizetype line)
{
    if (line < 0 || line >= results.size() || !results[line].display)
        return nullptr;
    return &results[line];
}

QList<qsizetype> graphemeEnds(const QString& text)
{
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary())
        ends.append(at);
    return ends;
}

// Characters a file name cannot hold or that other systems refuse, and
// control characters: a NUL would cut the name short on disk and a line
// break has no place in one.
bool isRefusedInName(QChar c)
{
    static const QString refused = QStringLiteral("/:\\?%*|\"<>");
    return c.unicode() < 0x20 || c.unicode() == 0x7F || refused.contains(c);
}

// The longest start of `stem`, cut between characters, that leaves a name
// of at most 255 bytes once `suffix` is added.
QString fitted(const QString& stem, const QString& suffix)
{
    constexpr qsizetype maxNameBytes = 255;
    const qsizetype budget = maxNameBytes - suffix.toUtf8().size();
    if (stem.toUtf8().size() <= budget)
        return stem;
    qsizetype cut = 0;
    for (const qsizetype end : graphemeEnds(stem)) {
        if (QStringView(stem).first(end).toUtf8().size() > budget)
            break;
        cut = end;
    }
    return stem.first(cut);
}

const QString nameFallback = QStringLiteral("Sheet");

// The title as the start of a file name: characters that names refuse
// made "-", at most 60 characters; "Sheet" for a blank sheet.
QString nameStem(const Library::Doc& doc)
{
    constexpr qsizetype maxStemCharacters = 60;
    QString name = doc.title();
    // A sheet written with CRLF line ends would end its title in a CR.
    while (name.endsWith(u'\r'))
        name.chop(1);
    for (QChar& c : name) {
        if (isRefusedInName(c))
            c = u'-';
    }
    name = Syntax::trimmed(name);
    if (name.isEmpty() || doc.isEmpty())
        name = nameFallback;
    const QList<qsizetype> ends = graphemeEnds(name);
    return ends.size() > maxStemCharacters ? name.first(ends[maxStemCharacters - 1]) : name;
}

} // namespace

qsizetype graphemeCount(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

std::optional<QString> answerOf(const QList<LineResult>& results, qsizetype line)
{
    const LineResult* result = answered(results, line);
    return result ? result->display : std::nullopt;
}

QString lineOf(const QString& text, qsizetype line)
{
    const QStringList lines = text.split(u'\n');
    return line >= 0 && line < lines.size() ? lines[line] : QString();
}

QString resolvedLine(const QString& line, qsizetype index, const QList<LineResult>& results)
{
    if (!line.contains(u'@'))
        return line;
    QString out;
    qsizetype copied = 0;
    auto matches = Syntax::lineRefPattern().globalMatch(line);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        out += QStringView(line).sliced(copied, match.capturedStart() - copied);
        copied = match.capturedEnd();
        // A number too large to read refers to no line and stays as written.
        bool readable = false;
        const qint64 target = match.capturedView(2).toLongLong(&readable);
        const LineResult* result =
            readable && target >= 1 && target - 1 < index ? answered(results, target - 1) : nullptr;
        out += result ? match.captured(1) + *result->display : match.captured(0);
    }
    out += QStringView(line).sliced(copied);
    return out;
}

std::optional<QString> lineCopy(const QString& text, qsizetype line, const QList<LineResult>& results)
{
    const auto answer = answerOf(results, line);
    if (!answer)
        return std::nullopt;
    return Syntax::trimmed(resolvedLine(lineOf(text, line), line, results)) + QStringLiteral(" = ") + *answer;
}

QString sheetCopy(const QString& text, const QList<LineResult>& results,
                  const std::optional<LineResult>& trailingSubtotal)
{
    const QStringList lines = text.split(u'\n');
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString resolved = resolvedLine(lines[i], i, results);
        if (const LineResult* result = answered(results, i)) {
            if (result->kind == LineResult::Kind::Subtotal)
                out.append(QStringLiteral("total = ") + *result->display);
            else
                out.append(resolved + QStringLiteral(" = ") + *result->display);
        } else {
            out.append(resolved);
        }
    }
    if (trailingSubtotal && trailingSubtotal->display)
        out.append(QStringLiteral("total = ") + *trailingSubtotal->display);
    return out.join(u'\n');
}

QString webFragment(const QString& text, qsizetype line, const QList<LineResult>& results, Syntax::Sign sign)
{
    QString expression = Syntax::split(resolvedLine(lineOf(text, line), line, results), sign).expression;
    expression.replace(QChar(0x00D7), u'*');
    expression.replace(QChar(0x00F7), u'/');
    expression.replace(QChar(0x2212), u'-');
    expression = Syntax::trimmed(expression);
    // Half of a surrogate pair has no UTF-8 form to encode.
    if (expression.isEmpty() || !QStringView(expression).isValidUtf16())
        return QString();
    // What a URL fragment may hold as it is; everything else is encoded.
    return QString::fromLatin1(QUrl::toPercentEncoding(expression, QByteArrayLiteral("!$&'()*+,;=:@/?")));
}

QString exportedText(const QString& text, const QList<LineResult>& results,
                     const std::optional<LineResult>& trailingSubtotal)
{
    const QStringList lines = text.split(u'\n');
    QStringList resolved;
    QList<qsizetype> lengths;
    qsizetype width = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        resolved.append(resolvedLine(lines[i], i, results));
        lengths.append(graphemeCount(resolved.last()));
        const LineResult* result = answered(results, i);
        if (result && result->kind != LineResult::Kind::Subtotal)
            width = std::max(width, lengths.last());
    }
    // One very long line does not push every answer far to the right.
    width = std::min(width, exportWidthCap);

    const QString subtotalIndent(width, u' ');
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LineResult* result = answered(results, i);
        if (!result)
            out.append(resolved[i]);
        else if (result->kind == LineResult::Kind::Subtotal)
            out.append(subtotalIndent + answerSign + *result->display);
        else
            out.append(resolved[i] + QString(std::max<qsizetype>(0, width - lengths[i]), u' ') + answerSign
                       + *result->display);
    }
    if (trailingSubtotal && trailingSubtotal->display)
        out.append(subtotalIndent + answerSign + *trailingSubtotal->display);
    return out.join(u'\n');
}

QString exportFileName(const Library::Doc& doc, const QSet<QString>& taken)
{
    const QString stem = nameStem(doc);
    for (int n = 1;; ++n) {
        const QString suffix =
            n == 1 ? QStringLiteral(".txt") : QStringLiteral(" ") + QString::number(n) + QStringLiteral(".txt");
        QString start = fitted(stem, suffix);
        // A single character too long for any name.
        if (start.isEmpty())
            start = nameFallback;
        const QString candidate = start + suffix;
        if (!taken.contains(candidate.toLower()))
            return candidate;
    }
}

QString recoveryFileName(const Library::Doc& doc, const QDateTime& time)
{
    const QString when = QStringLiteral(" (recovered ") + time.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"))
        + QStringLiteral(")");
    QString suffix = when + QStringLiteral(" ") + doc.id + QStringLiteral(".txt");
    // An id as long as a whole name, put into the folder by hand.
    if (suffix.toUtf8().size() > 200)
        suffix = when + QStringLiteral(".txt");
    QString start = fitted(nameStem(doc), suffix);
    if (start.isEmpty())
        start = nameFallback;
    return start + suffix;
}

} // namespace SheetText
