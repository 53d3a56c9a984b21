// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// A named set of the colours that every view draws with. Colours are kept as
// their text ("#" and six hexadecimal digits) so that a theme is stored and
// compared exactly as the user wrote it.
struct Theme {
    QString name;     // also the theme's identity
    QString base;     // the paper behind the sheet and the windows
    QString text;     // the main text
    QString title;    // names, labels and the copied answer
    QString answer;   // answers and accents
    QString soft;     // operators, keywords and the current line's number
    QString faint;    // comments, the placeholder and the line numbers
    QString rule;     // selection fill and the rules above totals
    QString band;     // the current-line band
    bool isDark = false;
    std::optional<QString> cursor;   // caret colour, when it differs from `title`

    QString caret() const { return cursor.value_or(title); }
    void setCaret(const QString& colour) { cursor = colour; }

    // The five built-in themes, light ones first.
    static const QList<Theme>& builtIn();

    // One editable colour of a theme, in the order the theme editor lists them.
    struct Role {
        const char* label;
        QString (*get)(const Theme&);
        void (*set)(Theme&, const QString&);
    };
    static const std::array<Role, 9>& roles();

    // Colour text to colour: every "#" at either end is dropped, then a
    // hexadecimal number is read as far as its digits go (leading white
    // space and "0x" allowed); its low 24 bits are red, green and blue.
    // Anything unreadable gives black; "FFF" is a number, not a short form.
    static QColor fromHex(QStringView text);
    // Colour to "#RRGGBB" in upper case, alpha dropped; an invalid colour
    // gives "#000000".
    static QString hex(const QColor& colour);

    // The stored form: one object whose keys are the field names, "cursor"
    // left out when absent. Reading needs every other key with its type.
    QJsonObject toJson() const;
    static std::optional<Theme> fromJson(const QJsonValue& value);

    friend bool operator==(const Theme&, const Theme&) = default;
};

size_t qHash(const Theme& theme, size_t seed = 0);
