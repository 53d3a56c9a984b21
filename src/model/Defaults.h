// SPDX-License-Identifier: MIT
#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <chrono>
#include <memory>
#include <optional>

class QTimer;

// Small window state that lives apart from the settings file: the width of
// the answer column ("answerColumn") and whether answers are hidden
// ("answersHidden"). Kept in an INI file, read as QSettings reads one and
// written whole through AtomicFile once the values have stopped changing
// for a moment: a drag of the column edge changes them at every move, and
// each write waits for the disk.
class Defaults {
public:
    // The file to keep the values in; tests pass a temporary one, and may
    // pass the pause after which a change is written.
    explicit Defaults(const QString& filePath,
                      std::chrono::milliseconds writeDelay = std::chrono::milliseconds(400));
    // Writes what is still pending.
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

    // Writes a pending change now; the application's end does so too.
    void flush();

private:
    // Writes the file after the pause, unless another change comes first.
    void store();
    // Writes the file now; the log says once when it cannot.
    void write();

    QString m_path;
    std::chrono::milliseconds m_writeDelay;
    std::unique_ptr<QTimer> m_pending;   // made at the first change; running while a change waits
    QMap<QString, QVariant> m_values;   // the keys of the file's general section
    bool m_storeFailed = false;
};
