// SPDX-License-Identifier: MIT
#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>

// Small window state that lives apart from the settings file: the width of
// the answer column ("answerColumn") and whether answers are hidden
// ("answersHidden"). Kept in an INI file, read as QSettings reads one and
// written whole through AtomicFile.
class Defaults {
public:
    // The file to keep the values in; tests pass a temporary one.
    explicit Defaults(const QString& filePath);

    // "reckonette/defaults.ini" in the user's configuration folder.
    static Defaults& shared();

    // None when the key is missing or does not hold a number.
    std::optional<double> number(const QString& key) const;
    void setNumber(const QString& key, double value);
    // None when the key is missing or holds no truth value.
    std::optional<bool> flag(const QString& key) const;
    void setFlag(const QString& key, bool value);
    void remove(const QString& key);

private:
    // Writes the file now; the log says once when it cannot.
    void store();

    QString m_path;
    QMap<QString, QVariant> m_values;   // the keys of the file's general section
    bool m_storeFailed = false;
};
