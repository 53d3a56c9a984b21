// SPDX-License-Identifier: MIT
#include "model/Theme.h"

#include <QHashFunctions>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Holds the built-in colour themes and turns themes into JSON, hash values and editable roles, and
// colours into hex text and back. Colours stay strings inside a Theme: fromJson() checks that they
// are strings, not that they read as colours, and fromHex() makes a colour out of whatever text it
// gets. It cuts the channels from the number scanHex() reads, and hex() writes six digits after a
// "#". The cursor colour is optional, so toJson(), fromJson() and qHash() treat it apart from the
// other fields.
Theme make(const char* name, const char* base, const char* text, const char* title, const char* answer,
           const char* soft, const char* faint, const char* rule, const char* band, bool isDark,
           const char* cursor)
{
    Theme theme;
    theme.name = QString::fromUtf8(name);
    theme.base = QString::fromLatin1(base);
    theme.text = QString::fromLatin1(text);
    theme.title = QString::fromLatin1(title);
    theme.answer = QString::fromLatin1(answer);
    theme.soft = QString::fromLatin1(soft);
    theme.faint = QString::fromLatin1(faint);
    theme.rule = QString::fromLatin1(rule);
    theme.band = QString::fromLatin1(band);
    theme.isDark = isDark;
    theme.cursor = QString::fromLatin1(cursor);
    return theme;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Reads a hexadecimal number the way a text scanner does: white space
// skipped, "0x" optional, digits as far as they go; too many digits hold the
// largest value instead of wrapping.
std::uint64_t scanHex(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    // A bare "0x" leaves no digits and gives 0.
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X'))
        i += 2;
    std::uint64_t value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0)
            break;
        // A value above this has one of its top four bits set, which the shift would push out.
        // Sixteen F digits still fit; a seventeenth sets the flag.
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4))
            overflow = true;
        value = (value << 4) | std::uint64_t(digit);
    }
    return overflow ? std::numeric_limits<std::uint64_t>::max() : value;
}

std::optional<QString> stringField(const QJsonObject& object, const char* key)
{
    // A missing key gives an undefined value, which is no string, so absent and mistyped fields
    // both end as nullopt.
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

const QList<Theme>& Theme::builtIn()
{
    // Built at the first call and kept, so the returned reference stays valid. make() reads names
    // as UTF-8, which the accented letter in one of them needs.
    static const QList<Theme> themes = {
        make("reckonette Light", "#F2F2F4", "#3B3B40", "#D2574B", "#DE8A83", "#8E8E95", "#A6A6AC", "#DCDCE0",
             "#E8E8EC", false, "#1C1C1E"),
        make("Catppuccin Latte", "#EFF1F5", "#4C4F69", "#D20F39", "#DF8E1D", "#8C8FA1", "#9CA0B0", "#CCD0DA",
             "#E6E9EF", false, "#DC8A78"),
        make("Catppuccin Frapp\u00e9", "#303446", "#C6D0F5", "#E78284", "#E5C890", "#838BA7", "#737994", "#414559",
             "#292C3C", true, "#F2D5CF"),
        make("Catppuccin Macchiato", "#24273A", "#CAD3F5", "#ED8796", "#EED49F", "#8087A2", "#6E738D", "#363A4F",
             "#1E2030", true, "#F4DBD6"),
        make("Catppuccin Mocha", "#1E1E2E", "#CDD6F4", "#F38BA8", "#F9E2AF", "#7F849C", "#6C7086", "#313244",
             "#181825", true, "#F5E0DC"),
    };
    return themes;
}

const std::array<Theme::Role, 9>& Theme::roles()
{
    // Each role pairs a label with a reader and a writer of one colour. The cursor goes through
    // caret() and setCaret(), as its field is optional and not a plain string like the others.
    static const std::array<Role, 9> table = {{
        {"Paper", [](const Theme& t) { return t.base; }, [](Theme& t, const QString& c) { t.base = c; }},
        {"Text", [](const Theme& t) { return t.text; }, [](Theme& t, const QString& c) { t.text = c; }},
        {"Labels and names", [](const Theme& t) { return t.title; }, [](Theme& t, const QString& c) { t.title = c; }},
        {"Answers", [](const Theme& t) { return t.answer; }, [](Theme& t, const QString& c) { t.answer = c; }},
        {"Joining words", [](const Theme& t) { return t.soft; }, [](Theme& t, const QString& c) { t.soft = c; }},
        {"Comments", [](const Theme& t) { return t.faint; }, [](Theme& t, const QString& c) { t.faint = c; }},
        {"Lines", [](const Theme& t) { return t.rule; }, [](Theme& t, const QString& c) { t.rule = c; }},
        {"Current line", [](const Theme& t) { return t.band; }, [](Theme& t, const QString& c) { t.band = c; }},
        {"Cursor", [](const Theme& t) { return t.caret(); }, [](Theme& t, const QString& c) { t.setCaret(c); }},
    }};
    return table;
}

QColor Theme::fromHex(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u'#')
        ++start;
    while (end > start && text[end - 1] == u'#')
        --end;
    // Only the lowest 24 bits count: "#F2F2F4" gives 242, 242, 244. Short forms are not widened,
    // so "#FFF" is 0x000FFF: red 0, green 15, blue 255. Text without digits gives black.
    const std::uint64_t value = scanHex(text.sliced(start, end - start));
    const int red = int((value >> 16) & 0xFF);
    const int green = int((value >> 8) & 0xFF);
    const int blue = int(value & 0xFF);
    return QColor(red, green, blue);   // sRGB, opaque
}

QString Theme::hex(const QColor& colour)
{
    if (!colour.isValid())
        return QStringLiteral("#000000");
    const QColor rgb = colour.toRgb();
    // Scales 0..1 to 0..255 and rounds: 0.5 becomes 127.5, then 128, written "80". The clamp keeps
    // a channel to two digits; the field width of 2 below only pads short ones.
    const auto channel = [](float value) {
        const long n = std::lround(double(value) * 255.0);
        return int(std::clamp(n, 0L, 255L));
    };
    return QStringLiteral("#%1%2%3")
        .arg(channel(rgb.redF()), 2, 16, QLatin1Char('0'))
        .arg(channel(rgb.greenF()), 2, 16, QLatin1Char('0'))
        .arg(channel(rgb.blueF()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QJsonObject Theme::toJson() const
{
    QJsonObject object{
        {QStringLiteral("name"), name},     {QStringLiteral("base"), base},   {QStringLiteral("text"), text},
        {QStringLiteral("title"), title},   {QStringLiteral("answer"), answer}, {QStringLiteral("soft"), soft},
        {QStringLiteral("faint"), faint},   {QStringLiteral("rule"), rule},   {QStringLiteral("band"), band},
        {QStringLiteral("isDark"), isDark},
    };
    // Left out when unset, so that fromJson() brings back an unset cursor rather than an empty
    // string.
    if (cursor)
        object.insert(QStringLiteral("cursor"), *cursor);
    return object;
}

std::optional<Theme> Theme::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Theme theme;
    const std::pair<const char*, QString Theme::*> texts[] = {
        {"name", &Theme::name}, {"base", &Theme::base},   {"text", &Theme::text},
        {"title", &Theme::title}, {"answer", &Theme::answer}, {"soft", &Theme::soft},
        {"faint", &Theme::faint}, {"rule", &Theme::rule},   {"band", &Theme::band},
    };
    // One missing or mistyped field refuses the whole theme; a half-filled one is never returned.
    for (const auto& [key, field] : texts) {
        const auto text = stringField(object, key);
        if (!text)
            return std::nullopt;
        theme.*field = *text;
    }
    const QJsonValue dark = object.value(QLatin1String("isDark"));
    if (!dark.isBool())
        return std::nullopt;
    theme.isDark = dark.toBool();
    // A string is taken, a missing or null entry leaves the cursor unset, and another type refuses
    // the theme.
    const QJsonValue cursor = object.value(QLatin1String("cursor"));
    if (cursor.isString())
        theme.cursor = cursor.toString();
    else if (!cursor.isUndefined() && !cursor.isNull())
        return std::nullopt;
    return theme;
}

size_t qHash(const Theme& theme, size_t seed)
{
    // Equal themes have to hash alike, so only fields that take part in equality belong here.
    // has_value() tells an unset cursor from an empty one, and the colour itself follows only when
    // there is one to read.
    seed = qHashMulti(seed, theme.name, theme.base, theme.text, theme.title, theme.answer, theme.soft,
                      theme.faint, theme.rule, theme.band, theme.isDark, theme.cursor.has_value());
    if (theme.cursor)
        seed = qHashMulti(seed, *theme.cursor);
    return seed;
}
