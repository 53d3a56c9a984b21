// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// A sheet's text as its lines, held in chunks that copies share: changing a
// few lines costs those lines and the chunk around them, however long the
// text, and a copy costs one pointer per chunk. The text as one string is
// joined when asked for and kept until the next change.
//
// A copy may be read on another thread while the original changes: a
// change never writes into a chunk that a copy still holds.
class TextLines {
public:
    // The empty text: one empty line.
    TextLines();
    explicit TextLines(const QString& text);
    explicit TextLines(const QStringList& lines);

    // There is always at least one line.
    qsizetype count() const { return m_count; }
    const QString& at(qsizetype line) const;
    // The lines joined by line feeds.
    const QString& text() const;
    QStringList toList() const;

    // Lines [first, first + removed) give way to `lines`. False, changing
    // nothing, when that range is not within the text or no line would be
    // left.
    bool replace(qsizetype first, qsizetype removed, const QStringList& lines);

    // A chunk holds at most this many lines.
    static constexpr qsizetype chunkLines = 256;

private:
    // The chunk that holds `line` (the last one for the line after the last).
    qsizetype chunkOf(qsizetype line) const;
    // Cuts `lines` into chunks in place of chunks [from, to).
    void setChunks(qsizetype from, qsizetype to, const QStringList& lines);

    QList<QStringList> m_chunks;     // never empty, and no chunk is empty
    std::vector<qsizetype> m_starts; // the first line of each chunk
    qsizetype m_count = 0;
    mutable QString m_text;
    mutable bool m_joined = false;
};
