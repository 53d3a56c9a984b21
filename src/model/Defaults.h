// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <memory>
#include <optional>

class QSettings;

// Small window state that lives apart from the settings file: the width of
// the answer column ("answerColumn") and whether answers are hidden
// ("answersHidden"). Kept in an INI file.
class Defaults {
public:
    // The file to keep the values in; tests pass a temporary one.
    explicit Defaults(const QString& filePath);
    ~Defaults();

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

    std::unique_ptr<QSettings> m_settings;
    bool m_storeFailed = false;
};
