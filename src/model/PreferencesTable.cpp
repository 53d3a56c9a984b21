// SPDX-License-Identifier: MIT
// Every setting as one row of a table: its key in the settings file, what a
// record lacking the key does, what values it accepts and what its change
// sets off. The rows drive the setters, applying a record, and reading and
// writing the file.
#include "model/Preferences.h"

#include "model/Defaults.h"
#include "model/Hotkey.h"
#include "model/Naming.h"
#include "model/Notifications.h"
#include "model/WindowServices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <type_traits>

namespace {

const QString answerColumnKey = QStringLiteral("answerColumn");

bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

// How a setting's value is written to the file and read from it. `write`
// gives none for a value JSON cannot hold, and an undefined value for one
// the file leaves out; `read` gives none for a value of the wrong type or a
// text that names no case.
template <typename T>
struct Json;

template <>
struct Json<bool> {
    static std::optional<QJsonValue> write(bool on) { return QJsonValue(on); }
    static std::optional<bool> read(const QJsonValue& value)
    {
        return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
    }
};

template <>
struct Json<double> {
    static std::optional<QJsonValue> write(double number)
    {
        return std::isfinite(number) ? std::optional(QJsonValue(number)) : std::nullopt;
    }
    static std::optional<double> read(const QJsonValue& value)
    {
        return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
    }
};

template <>
struct Json<QString> {
    static std::optional<QJsonValue> write(const QString& text) { return QJsonValue(text); }
    static std::optional<QString> read(const QJsonValue& value)
    {
        return value.isString() ? std::optional(value.toString()) : std::nullopt;
    }
};

template <>
struct Json<Preferences::Mode> {
    static std::optional<QJsonValue> write(Preferences::Mode mode) { return QJsonValue(Preferences::text(mode)); }
    static std::optional<Preferences::Mode> read(const QJsonValue& value)
    {
        return value.isString() ? Preferences::modeFromText(value.toString()) : std::nullopt;
    }
};

template <>
struct Json<Preferences::LineNumbers> {
    static std::optional<QJsonValue> write(Preferences::LineNumbers lineNumbers)
    {
        return QJsonValue(Preferences::text(lineNumbers));
    }
    static std::optional<Preferences::LineNumbers> read(const QJsonValue& value)
    {
        return value.isString() ? Preferences::lineNumbersFromText(value.toString()) : std::nullopt;
    }
};

// Any text reads; only ":" and "=" name another sign than the usual ":=".
template <>
struct Json<Syntax::Sign> {
    static std::optional<QJsonValue> write(Syntax::Sign sign) { return QJsonValue(Syntax::rawValue(sign)); }
    static std::optional<Syntax::Sign> read(const QJsonValue& value)
    {
        if (!value.isString())
            return std::nullopt;
        return Syntax::signFromText(value.toString()).value_or(Syntax::Sign::Define);
    }
};

// [width, height]
template <>
struct Json<QSizeF> {
    static std::optional<QJsonValue> write(const QSizeF& size)
    {
        if (!std::isfinite(size.width()) || !std::isfinite(size.height()))
            return std::nullopt;
        return QJsonArray{size.width(), size.height()};
    }
    static std::optional<QSizeF> read(const QJsonValue& value)
    {
        const QJsonArray pair = value.toArray();
        if (!value.isArray() || pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble())
            return std::nullopt;
        return QSizeF(pair[0].toDouble(), pair[1].toDouble());
    }
};

template <>
struct Json<QList<Theme>> {
    static std::optional<QJsonValue> write(const QList<Theme>& themes)
    {
        QJsonArray array;
        for (const Theme& theme : themes)
            array.append(theme.toJson());
        return array;
    }
    static std::optional<QList<Theme>> read(const QJsonValue& value)
    {
        if (!value.isArray())
            return std::nullopt;
        QList<Theme> themes;
        for (const QJsonValue& item : value.toArray()) {
            const auto theme = Theme::fromJson(item);
            if (!theme)
                return std::nullopt;
            themes.append(*theme);
        }
        return themes;
    }
};

// No shortcut leaves the key out.
template <>
struct Json<std::optional<Shortcut>> {
    static std::optional<QJsonValue> write(const std::optional<Shortcut>& shortcut)
    {
        return shortcut ? QJsonValue(shortcut->toJson()) : QJsonValue(QJsonValue::Undefined);
    }
    static std::optional<std::optional<Shortcut>> read(const QJsonValue& value)
    {
        const auto shortcut = Shortcut::fromJson(value);
        if (!shortcut)
            return std::nullopt;
        return std::optional<std::optional<Shortcut>>(shortcut);
    }
};

// What a record lacking the key (or holding null there) does.
enum class Absent {
    Unreadable,    // the whole record cannot be read
    TakesDefault,  // applying it gives the setting its default
    LeavesAlone,   // applying it leaves the setting as it is
};

// Calls `visit` on each row in turn while it gives true; true when it
// always did.
template <typename Rows, typename Visit>
bool eachRow(const Rows& rows, Visit&& visit)
{
    return std::apply([&](const auto&... row) { return (visit(row) && ...); }, rows);
}

template <typename T>
std::optional<T> namesACase(const T& value)
{
    if (Preferences::text(value).isEmpty())
        return std::nullopt;
    return value;
}

} // namespace

template <typename T>
struct Preferences::Entry {
    using Type = T;

    const char* key;   // in the settings file
    T Values::*field;
    Absent absent = Absent::TakesDefault;
    // The value as the setting keeps it, or none when it refuses it.
    std::optional<T> (*accept)(const T&) = nullptr;
    // Run just before and just after the change is saved and announced.
    void (*before)(const T&) = nullptr;
    void (*after)() = nullptr;
};

const auto& Preferences::table()
{
    // In the order applying a record assigns them, so that the work their
    // observers queue runs as the auto-subtotals notice, the window level,
    // then the naming notice.
    static constexpr std::tuple rows{
        Entry<Mode>{.key = "mode", .field = &Values::mode, .absent = Absent::Unreadable, .accept = namesACase},
        Entry<QList<Theme>>{
            .key = "themes",
            .field = &Values::custom,
            .absent = Absent::Unreadable,
            // A user theme never bears a built-in theme's name.
            .accept = [](const QList<Theme>& themes) -> std::optional<QList<Theme>> {
                QList<Theme> kept = themes;
                kept.removeIf([](const Theme& theme) { return isBuiltIn(theme.name); });
                return kept;
            },
        },
        Entry<QString>{.key = "light", .field = &Values::lightName, .absent = Absent::Unreadable},
        Entry<QString>{.key = "dark", .field = &Values::darkName, .absent = Absent::Unreadable},
        Entry<std::optional<Shortcut>>{
            .key = "hotkey",
            .field = &Values::hotkey,
            // A combination without control, option or command stays in the
            // file but is not registered: it would take a plain key from
            // every application.
            .before = [](const std::optional<Shortcut>& shortcut) {
                const bool usable = shortcut && shortcut->canBeGlobal();
                Hotkey::shared().registerShortcut(usable ? shortcut : std::nullopt);
            },
        },
        Entry<QSizeF>{
            .key = "windowSize",
            .field = &Values::windowSize,
            .absent = Absent::LeavesAlone,
            .accept = [](const QSizeF& size) -> std::optional<QSizeF> {
                if (!std::isfinite(size.width()) || !std::isfinite(size.height()))
                    return std::nullopt;
                return size;
            },
        },
        Entry<bool>{.key = "systemCursorHelpers", .field = &Values::systemCursorHelpers},
        Entry<bool>{.key = "cursorHops", .field = &Values::cursorHops},
        Entry<bool>{.key = "stayInBackground", .field = &Values::stayInBackground},
        Entry<LineNumbers>{.key = "lineNumbers", .field = &Values::lineNumbers, .accept = namesACase},
        Entry<bool>{.key = "italicComments", .field = &Values::italicComments},
        Entry<bool>{
            .key = "autoSubtotals",
            .field = &Values::autoSubtotals,
            .after = [] { Notifications::shared().post(Notifications::Name::AutoSubtotalsChanged); },
        },
        Entry<bool>{.key = "themeSwitch", .field = &Values::themeSwitch},
        Entry<bool>{.key = "onTop", .field = &Values::onTop, .before = [](const bool&) { OnTop::apply(); }},
        Entry<bool>{.key = "openInBrowser", .field = &Values::openInBrowser},
        Entry<Syntax::Sign>{.key = "nameSign", .field = &Values::nameSign, .after = Naming::changed},
        Entry<double>{
            .key = "fontSize",
            .field = &Values::fontSize,
            .accept = [](const double& size) -> std::optional<double> {
                if (!std::isfinite(size))
                    return std::nullopt;
                return std::clamp(size, smallestFontSize, largestFontSize);
            },
        },
    };
    return rows;
}

template <typename T>
void Preferences::set(T Values::*field, const T& value)
{
    eachRow(table(), [&](const auto& row) {
        if constexpr (std::is_same_v<std::decay_t<decltype(row)>, Entry<T>>) {
            if (row.field == field) {
                assign(row, value);
                return false;
            }
        }
        return true;
    });
}

// The setters of the header reach the table through these, one per type of
// setting.
template void Preferences::set(Mode Values::*, const Mode&);
template void Preferences::set(QString Values::*, const QString&);
template void Preferences::set(QList<Theme> Values::*, const QList<Theme>&);
template void Preferences::set(std::optional<Shortcut> Values::*, const std::optional<Shortcut>&);
template void Preferences::set(QSizeF Values::*, const QSizeF&);
template void Preferences::set(bool Values::*, const bool&);
template void Preferences::set(LineNumbers Values::*, const LineNumbers&);
template void Preferences::set(Syntax::Sign Values::*, const Syntax::Sign&);
template void Preferences::set(double Values::*, const double&);

template <typename T>
void Preferences::assign(const Entry<T>& row, const T& value)
{
    // A copy first: `value` may be the very field it replaces.
    std::optional<T> kept = row.accept ? row.accept(value) : std::optional<T>(value);
    if (!kept)
        return;
    m_values.*row.field = std::move(*kept);
    if (row.before)
        row.before(m_values.*row.field);
    changed();
    if (row.after)
        row.after();
}

Preferences::Saved Preferences::snapshot() const
{
    return Saved{.values = m_values, .leftAlone = {}, .answerColumn = m_defaults.number(answerColumnKey)};
}

void Preferences::apply(const Saved& saved, bool column)
{
    // Every observer runs, but the file is written once, at the end.
    m_loading = true;
    eachRow(table(), [&](const auto& row) {
        if (!saved.leftAlone.contains(QLatin1String(row.key)))
            assign(row, saved.values.*row.field);
        return true;
    });
    m_loading = false;
    if (column) {
        if (saved.answerColumn)
            m_defaults.setNumber(answerColumnKey, *saved.answerColumn);
        else
            m_defaults.remove(answerColumnKey);
    }
    changed();
}

std::optional<QByteArray> Preferences::Saved::encode() const
{
    // QJsonObject keeps its keys in ascending order of their UTF-16 code
    // units, so "themeSwitch" comes before "themes".
    QJsonObject object;
    if (answerColumn) {
        const auto json = Json<double>::write(*answerColumn);
        if (!json)
            return std::nullopt;
        object.insert(answerColumnKey, *json);
    }
    const bool written = eachRow(table(), [&](const auto& row) {
        const QString key = QLatin1String(row.key);
        if (leftAlone.contains(key))
            return true;
        using Type = typename std::decay_t<decltype(row)>::Type;
        const auto json = Json<Type>::write(values.*row.field);
        if (json && !json->isUndefined())
            object.insert(key, *json);
        return json.has_value();
    });
    if (!written)
        return std::nullopt;
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<Preferences::Saved> Preferences::Saved::decode(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    Saved saved;
    if (const QJsonValue column = object.value(answerColumnKey); !isAbsent(column)) {
        saved.answerColumn = Json<double>::read(column);
        if (!saved.answerColumn)
            return std::nullopt;
    }
    const bool read = eachRow(table(), [&](const auto& row) {
        const QString key = QLatin1String(row.key);
        const QJsonValue value = object.value(key);
        if (isAbsent(value)) {
            if (row.absent == Absent::LeavesAlone)
                saved.leftAlone.insert(key);
            return row.absent != Absent::Unreadable;
        }
        using Type = typename std::decay_t<decltype(row)>::Type;
        auto field = Json<Type>::read(value);
        if (field)
            saved.values.*row.field = std::move(*field);
        return field.has_value();
    });
    if (!read)
        return std::nullopt;
    return saved;
}
