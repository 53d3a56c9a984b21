// SPDX-License-Identifier: MIT
#include "model/TextLines.h"

#include <algorithm>
#include <utility>

// Keeps a text as chunks of lines and edits it by rebuilding only the chunks an edit touches. The
// constructors end in setChunks(), which cuts lines into chunks and brings m_starts and m_count up
// to date; chunkOf() searches m_starts for at() and replace(). text() caches the joined string in
// m_text, which counts only while m_joined is set, so a change has to clear that flag.
TextLines::TextLines()
    : TextLines(QStringList{QString()})
{
}

TextLines::TextLines(const QString& text)
    : TextLines(text.split(u'\n'))
{
    m_text = text;
    m_joined = true;
}

TextLines::TextLines(const QStringList& lines)
{
    setChunks(0, 0, lines.isEmpty() ? QStringList{QString()} : lines);
}

const QString& TextLines::at(qsizetype line) const
{
    const qsizetype chunk = chunkOf(line);
    return m_chunks.at(chunk).at(line - m_starts[std::size_t(chunk)]);
}

const QString& TextLines::text() const
{
    if (m_joined)
        return m_text;
    qsizetype size = m_count - 1;
    for (const QStringList& chunk : m_chunks)
        for (const QString& line : chunk)
            size += line.size();
    QString joined;
    joined.reserve(size);
    bool first = true;
    for (const QStringList& chunk : m_chunks) {
        for (const QString& line : chunk) {
            if (!std::exchange(first, false))
                joined += u'\n';
            joined += line;
        }
    }
    m_text = std::move(joined);
    m_joined = true;
    return m_text;
}

QStringList TextLines::toList() const
{
    QStringList lines;
    lines.reserve(m_count);
    for (const QStringList& chunk : m_chunks)
        lines += chunk;
    return lines;
}

bool TextLines::replace(qsizetype first, qsizetype removed, const QStringList& lines)
{
    // Subtracting avoids an overflow in first + removed. With 3 lines, first = 3 and removed = 0
    // appends; removing all 3 needs at least one new line.
    if (first < 0 || removed < 0 || first > m_count - removed || m_count - removed + lines.size() < 1)
        return false;
    if (removed == 0 && lines.isEmpty())
        return true;
    m_joined = false;
    m_text.clear();
    const qsizetype from = chunkOf(first);
    const qsizetype start = m_starts[std::size_t(from)];
    // Typing changes lines in place: only the chunk that holds them is
    // copied, and only when a copy of the text still shares it.
    if (removed == lines.size() && first + removed <= start + m_chunks.at(from).size()) {
        QStringList& chunk = m_chunks[from];
        for (qsizetype i = 0; i < removed; ++i)
            chunk[first - start + i] = lines.at(i);
        return true;
    }
    const qsizetype to = removed > 0 ? chunkOf(first + removed - 1) + 1 : from + 1;
    const qsizetype lastStart = m_starts[std::size_t(to - 1)];
    QStringList merged = m_chunks.at(from).mid(0, first - start);
    merged += lines;
    merged += m_chunks.at(to - 1).mid(first + removed - lastStart);
    setChunks(from, to, merged);
    return true;
}

qsizetype TextLines::chunkOf(qsizetype line) const
{
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), line);
    return std::max<qsizetype>(0, (after - m_starts.begin()) - 1);
}

void TextLines::setChunks(qsizetype from, qsizetype to, const QStringList& lines)
{
    m_chunks.remove(from, to - from);
    // Pieces of equal size: lines put in one at a time never leave a run
    // of tiny chunks behind.
    const qsizetype pieces = (lines.size() + chunkLines - 1) / chunkLines;
    qsizetype taken = 0;
    for (qsizetype piece = 0; piece < pieces; ++piece) {
        // 257 lines make 2 pieces: 257 / 2 = 128, then the remaining 129.
        const qsizetype size = (lines.size() - taken) / (pieces - piece);
        m_chunks.insert(from + piece, lines.mid(taken, size));
        taken += size;
    }
    m_starts.resize(std::size_t(m_chunks.size()));
    m_starts[0] = 0;
    // Chunks before `from` kept their starts; later ones may have moved.
    for (qsizetype i = std::max<qsizetype>(from, 1); i < m_chunks.size(); ++i)
        m_starts[std::size_t(i)] = m_starts[std::size_t(i - 1)] + m_chunks.at(i - 1).size();
    m_count = m_starts.back() + m_chunks.back().size();
}
