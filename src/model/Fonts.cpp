// SPDX-License-Identifier: MIT
#include "model/Fonts.h"

#include "engine/Resources.h"
#include "model/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QList>

#include <algorithm>
#include <cmath>

namespace {

struct Registration {
    QList<int> ids;
    bool available = false;
};

Registration& registration()
{
    static Registration state;
    return state;
}

QFont::Weight tableWeight(QFont::Weight weight)
{
    switch (weight) {
    case QFont::Medium:
    case QFont::DemiBold:
    case QFont::Bold:
        return weight;
    default:
        return QFont::Normal;
    }
}

// Sizes are device-independent pixels: a point size would grow with the
// screen's logical resolution (13 points are 17 pixels at 96 dpi).
int pixels(qreal size)
{
    return std::max(1, int(std::lround(size)));
}

} // namespace

namespace Fonts {

QString folder()
{
    return QDir(Resources::folder()).filePath(QStringLiteral("fonts"));
}

std::optional<QString> url(const QString& name, const QString& folder)
{
    const QString path = QDir(folder).filePath(name);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

bool registerFiles(const QString& folder)
{
    Registration& state = registration();
    for (int id : std::as_const(state.ids))
        QFontDatabase::removeApplicationFont(id);
    state = {};
    bool upright = false;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const QString name = QString::fromLatin1(files[i]);
        const auto path = url(name, folder);
        // The text falls back to the system's fixed font without a word.
        if (!path) {
            qCWarning(lcModel, "reckonette: the font file %s is missing",
                      qUtf8Printable(QDir::toNativeSeparators(QDir(folder).filePath(name))));
            continue;
        }
        // A file that does not load is skipped; the family counts only when
        // a file really brought it in.
        const int id = QFontDatabase::addApplicationFont(*path);
        if (id < 0) {
            qCWarning(lcModel, "reckonette: the font file %s did not load",
                      qUtf8Printable(QDir::toNativeSeparators(*path)));
            continue;
        }
        state.ids.append(id);
        if (i == 0)
            upright = QFontDatabase::applicationFontFamilies(id).contains(QLatin1String(family));
    }
    state.available = upright;
    return state.available;
}

bool isRegistered()
{
    return registration().available;
}

QFont font(qreal size, QFont::Weight weight, bool italic)
{
    if (!isRegistered()) {
        QFont fallback = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fallback.setPixelSize(pixels(size));
        fallback.setWeight(weight);
        fallback.setItalic(false);
        return fallback;
    }
    QFont chosen(QString::fromLatin1(family));
    chosen.setStyleHint(QFont::Monospace);
    chosen.setFixedPitch(true);
    chosen.setPixelSize(pixels(size));
    chosen.setWeight(tableWeight(weight));
    chosen.setItalic(italic);
    return chosen;
}

} // namespace Fonts
