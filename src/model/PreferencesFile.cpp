// SPDX-License-Identifier: MIT
// The settings record as JSON: what "settings.json" and an exported settings
// file hold.
#include "model/Preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace {

// Turns a settings record into indented JSON bytes and back. Decoding parses the bytes, demands
// the mode, both theme names and the theme list, then passes the optional keys through small typed
// readers that fill the record's optional fields. Encoding writes the same keys, leaving out an
// optional one that holds no value, so "not set" survives a round trip as a missing key. Both
// directions are all or nothing: one unacceptable value gives no result instead of a partial one.
bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

// Each reader leaves `out` alone for a missing or null key and gives false
// only when the key holds a value of the wrong type.
bool readBool(const QJsonObject& object, const char* key, std::optional<bool>& out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (isAbsent(value))
        return true;
    if (!value.isBool())
        return false;
    out = value.toBool();
    return true;
}

bool readNumber(const QJsonObject& object, const char* key, std::optional<double>& out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (isAbsent(value))
        return true;
    // JSON has a single number type, so 14 and 14.5 both pass here, while the string "14" does
    // not.
    if (!value.isDouble())
        return false;
    out = value.toDouble();
    return true;
}

bool readString(const QJsonObject& object, const char* key, std::optional<QString>& out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (isAbsent(value))
        return true;
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

bool readWindowSize(const QJsonObject& object, std::optional<QSizeF>& out)
{
    const QJsonValue value = object.value(QLatin1String("windowSize"));
    if (isAbsent(value))
        return true;
    if (!value.isArray())
        return false;
    const QJsonArray pair = value.toArray();
    // Exactly two numbers are needed: [800, 600] gives a size 800 wide and 600 high, while [800]
    // and [800, "600"] fail. The sign and range of the numbers are not checked.
    if (pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble())
        return false;
    out = QSizeF(pair[0].toDouble(), pair[1].toDouble());
    return true;
}

bool readHotkey(const QJsonObject& object, std::optional<Shortcut>& out)
{
    const QJsonValue value = object.value(QLatin1String("hotkey"));
    if (isAbsent(value))
        return true;
    // A value that does not parse leaves `out` empty, and that emptiness is itself the failure
    // result.
    out = Shortcut::fromJson(value);
    return out.has_value();
}

// A number that is not set counts as finite, since encoding leaves it out anyway.
bool finite(const std::optional<double>& number)
{
    return !number || std::isfinite(*number);
}

} // namespace

// Gives none when a number is infinite or NaN, otherwise the whole record as bytes.
std::optional<QByteArray> Preferences::Saved::encode() const
{
    // JSON has no infinity or NaN, and Qt writes them as null. On reading, a null font size would
    // pass for one never set, and a null inside the window size would make the whole record
    // unreadable, so this is tested before anything is built.
    if (!finite(answerColumn) || !finite(fontSize)
        || (windowSize && !(std::isfinite(windowSize->width()) && std::isfinite(windowSize->height()))))
        return std::nullopt;

    // QJsonObject keeps its keys in ascending order of their UTF-16 code
    // units, so "themeSwitch" comes before "themes".
    QJsonObject object;
    // These four keys are written even when empty, because decoding refuses a record that lacks
    // one of them.
    object.insert(QStringLiteral("mode"), text(mode));
    object.insert(QStringLiteral("light"), light);
    object.insert(QStringLiteral("dark"), dark);
    QJsonArray themeArray;
    for (const Theme& theme : themes)
        themeArray.append(theme.toJson());
    object.insert(QStringLiteral("themes"), themeArray);
    if (answerColumn)
        object.insert(QStringLiteral("answerColumn"), *answerColumn);
    if (hotkey)
        object.insert(QStringLiteral("hotkey"), hotkey->toJson());
    if (windowSize)
        object.insert(QStringLiteral("windowSize"), QJsonArray{windowSize->width(), windowSize->height()});
    // Pointers to the members, so the loop can tell a flag that is not set from one set to false.
    const std::pair<const char*, const std::optional<bool>*> flags[] = {
        {"systemCursorHelpers", &systemCursorHelpers},
        {"cursorHops", &cursorHops},
        {"stayInBackground", &stayInBackground},
        {"italicComments", &italicComments},
        {"autoSubtotals", &autoSubtotals},
        {"themeSwitch", &themeSwitch},
        {"onTop", &onTop},
        {"openInBrowser", &openInBrowser},
    };
    // The first `*` follows the pointer, the second opens the optional. A flag set to false is
    // still written as false; only an unset one is skipped.
    for (const auto& [key, flag] : flags)
        if (*flag)
            object.insert(QLatin1String(key), **flag);
    if (fontSize)
        object.insert(QStringLiteral("fontSize"), *fontSize);
    if (lineNumbers)
        object.insert(QStringLiteral("lineNumbers"), text(*lineNumbers));
    if (nameSign)
        object.insert(QStringLiteral("nameSign"), *nameSign);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// Keys it does not know are ignored, so they are gone once the record is encoded again.
std::optional<Preferences::Saved> Preferences::Saved::decode(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON is not enough: a top-level array such as [] parses but is refused. Empty input
    // fails as a parse error.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    Saved saved;
    const QJsonValue mode = object.value(QLatin1String("mode"));
    // A missing key, a value that is not a string and a text naming no mode all end up as none
    // here.
    const auto modeCase = mode.isString() ? modeFromText(mode.toString()) : std::nullopt;
    if (!modeCase)
        return std::nullopt;
    saved.mode = *modeCase;

    const QJsonValue light = object.value(QLatin1String("light"));
    const QJsonValue dark = object.value(QLatin1String("dark"));
    if (!light.isString() || !dark.isString())
        return std::nullopt;
    saved.light = light.toString();
    saved.dark = dark.toString();

    const QJsonValue themes = object.value(QLatin1String("themes"));
    if (!themes.isArray())
        return std::nullopt;
    // One unreadable theme refuses the whole record, while an empty array is fine and gives no
    // themes. The order in the file is kept.
    for (const QJsonValue& value : themes.toArray()) {
        const auto theme = Theme::fromJson(value);
        if (!theme)
            return std::nullopt;
        saved.themes.append(*theme);
    }

    // Held as text first, because the type check and the lookup of the name are separate steps.
    std::optional<QString> lineNumbers;
    // The chain stops at the first key of the wrong type. Fields filled before that do no harm,
    // since `saved` is local and dropped on failure.
    const bool typesMatch = readNumber(object, "answerColumn", saved.answerColumn)
        && readHotkey(object, saved.hotkey)
        && readWindowSize(object, saved.windowSize)
        && readBool(object, "systemCursorHelpers", saved.systemCursorHelpers)
        && readBool(object, "cursorHops", saved.cursorHops)
        && readNumber(object, "fontSize", saved.fontSize)
        && readBool(object, "stayInBackground", saved.stayInBackground)
        && readString(object, "lineNumbers", lineNumbers)
        && readBool(object, "italicComments", saved.italicComments)
        && readBool(object, "autoSubtotals", saved.autoSubtotals)
        && readBool(object, "themeSwitch", saved.themeSwitch)
        && readBool(object, "onTop", saved.onTop)
        && readBool(object, "openInBrowser", saved.openInBrowser)
        && readString(object, "nameSign", saved.nameSign);
    if (!typesMatch)
        return std::nullopt;
    if (lineNumbers) {
        // A text that names no case refuses the record, unlike a missing key, which leaves the
        // field unset.
        saved.lineNumbers = lineNumbersFromText(*lineNumbers);
        if (!saved.lineNumbers)
            return std::nullopt;
    }
    return saved;
}
