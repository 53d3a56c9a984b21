// SPDX-License-Identifier: MIT
#include "app/LoginItem.h"

#include "engine/AtomicFile.h"
#include "engine/Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace LoginItem {

// Turns opening at log-in on and off through a desktop entry in the user's autostart folder. The
// file is the only state: set() writes or removes it, and enabled() reads it afresh on each call.
// The text comes from entry(), whose Exec line passes the program's path through quoted().
QString filePath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("autostart/reckonette.desktop"));
}

// Escapes in two layers, first for the Exec value and then for the entry file. For example /a$b is
// quoted as "/a\$b" and ends up in the file as "/a\\$b".
QString quoted(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument needs quotes, or it would vanish from the command line.
    bool quote = argument.isEmpty();
    for (const QChar c : argument)
        quote = quote || reserved.contains(c);
    QString word;
    if (quote)
        word += u'"';
    for (const QChar c : argument) {
        if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            word += u'\\';
        // A single percent sign starts a field code in an Exec value; doubled, it stands for
        // itself.
        if (c == u'%')
            word += u'%';
        word += c;
    }
    if (quote)
        word += u'"';
    // The Exec value is then written as a string of the entry file, where a
    // backslash is written twice and control characters as escapes.
    word.replace(u'\\', QStringLiteral("\\\\"));
    // These replacements must follow the doubling of backslashes, or the backslash they add would
    // be doubled too.
    word.replace(u'\n', QStringLiteral("\\n"));
    word.replace(u'\t', QStringLiteral("\\t"));
    word.replace(u'\r', QStringLiteral("\\r"));
    return word;
}

QString execLine(const QString& program)
{
    // With env in front, the path with its doubled percent signs is an argument and not the
    // command's own name.
    if (program.contains(u'%'))
        return QStringLiteral("env ") + quoted(program);
    return quoted(program);
}

QString entry(const QString& program)
{
    // The single arg() call does not scan the text it inserts, so percent signs in the path
    // survive.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=reckonette\n"
                          "Comment=Opens reckonette when you log in\n"
                          "Exec=%1\n"
                          "Icon=reckonette\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execLine(program));
}

bool disabled(const QString& entryText)
{
    // The keys count only inside the [Desktop Entry] group; the header of another group switches
    // the search off again.
    bool inEntry = false;
    for (QStringView line : QStringView(entryText).split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'['))
            inEntry = line == u"[Desktop Entry]";
        else if (inEntry && (line == u"Hidden=true" || line == u"X-GNOME-Autostart-enabled=false"))
            return true;
    }
    return false;
}

bool enabled()
{
    QFile file(filePath());
    // A missing or unreadable file counts as off.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return !disabled(QString::fromUtf8(file.readAll()));
}

// Returns nothing on success and otherwise a message saying what failed. Turning on writes the
// whole entry anew, so an entry that was disabled by a key becomes enabled again.
std::optional<QString> set(bool on)
{
    const QString path = filePath();
    if (!on) {
        // Turning off what is already off succeeds, where remove() would report a failure.
        if (!QFileInfo::exists(path))
            return std::nullopt;
        QFile file(path);
        if (file.remove())
            return std::nullopt;
        return file.errorString();
    }
    const QString program = Resources::executablePath();
    if (program.isEmpty())
        return QStringLiteral("The program's own location is unknown.");
    // The autostart folder may not exist yet; mkpath() also succeeds when it does.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return QStringLiteral("The folder %1 could not be made.").arg(QFileInfo(path).path());
    if (const AtomicFile::Outcome written = AtomicFile::write(path, entry(program).toUtf8()); !written)
        return QStringLiteral("The entry %1 could not be written: %2.")
            .arg(QDir::toNativeSeparators(path), written.reason);
    return std::nullopt;
}

} // namespace LoginItem
