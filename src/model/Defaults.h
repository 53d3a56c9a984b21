// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <memory>
#include <optional>

class QSettings;

// Small window state that lives apart from the settings file, such as the
// width of the answer column ("answerColumn"). Kept in an INI file.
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
    void remove(const QString& key);

private:
    std::unique_ptr<QSettings> m_settings;
};
