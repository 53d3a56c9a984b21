// SPDX-License-Identifier: MIT
#include "model/TextFile.h"

#include <QStringDecoder>

namespace TextFile {

// Converts whole files between bytes and text: read() passes what it got through decodeUtf8(), and
// write() leaves the replacing to AtomicFile.
std::optional<QString> decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts lazily; naming QString here runs it, before hasError() is asked.
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> read(const QString& path, qint64 limit)
{
    const DataFile::Contents contents = DataFile::read(path, limit);
    if (!contents.isRead())
        return std::nullopt;
    return decodeUtf8(contents.bytes);
}

AtomicFile::Outcome write(const QString& path, const QString& text)
{
    return AtomicFile::write(path, text.toUtf8());
}

} // namespace TextFile
