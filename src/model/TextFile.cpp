// SPDX-License-Identifier: MIT
#include "model/TextFile.h"

#include "engine/AtomicFile.h"

#include <QFile>
#include <QStringDecoder>

namespace TextFile {

std::optional<QString> decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return decodeUtf8(bytes);
}

bool write(const QString& path, const QString& text)
{
    return AtomicFile::write(path, text.toUtf8());
}

} // namespace TextFile
