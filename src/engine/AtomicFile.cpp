// SPDX-License-Identifier: MIT
#include "engine/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace AtomicFile {

namespace {

// The letters a write puts after the target's name.
constexpr qsizetype randomLetters = 6;

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

bool write(const QString& path, const QByteArray& bytes)
{
    // Renaming over a device at the end of a link would take it away from
    // the whole system.
    if (const QFileInfo existing(path); existing.exists() && !existing.isFile())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool isLeftover(const QString& name, const QString& target)
{
    if (target.isEmpty() || name.size() != target.size() + 1 + randomLetters || !name.startsWith(target)
        || name[target.size()] != u'.')
        return false;
    const QStringView letters = QStringView(name).last(randomLetters);
    return std::all_of(letters.begin(), letters.end(), isAsciiLetter)
           && std::any_of(letters.begin(), letters.end(), [](QChar c) { return c.isLower(); })
           && std::any_of(letters.begin(), letters.end(), [](QChar c) { return c.isUpper(); });
}

void removeLeftovers(const QString& folder, const std::function<bool(const QString& target)>& isOurs,
                     std::chrono::seconds age)
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-age.count());
    // Without following links: a link is never one of ours.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !entry.isFile())
            continue;
        const QString name = entry.fileName();
        if (name.size() <= 1 + randomLetters)
            continue;
        const QString target = name.chopped(1 + randomLetters);
        if (!isLeftover(name, target) || !isOurs(target))
            continue;
        if (entry.lastModified().toUTC() < before)
            QFile::remove(entry.filePath());
    }
}

} // namespace AtomicFile
