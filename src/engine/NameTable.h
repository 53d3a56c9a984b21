// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QString>

#include <optional>

// The names table as handed to the script, with a fingerprint of its
// content that follows each change for the cost of that one name, not of
// the whole table: kept replies are checked against it on every question,
// and a sheet may define thousands of names.
//
// The fingerprint is the sum over the entries of a 128-bit hash of each
// name and value, so the same content gives the same fingerprint in
// whatever order it was made: a sheet defines its names again on every
// run, and the replies kept from the run before still stand.
class NameTable {
public:
    struct Fingerprint {
        quint64 first = 0;
        quint64 second = 0;
        bool table = false;   // a table at all; no table reads differently from an empty one

        friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
    };

    const Fingerprint& fingerprint() const { return m_fingerprint; }

    std::optional<QString> value(const QString& key) const
    {
        const auto found = m_values.constFind(key);
        return found == m_values.cend() ? std::nullopt : std::optional(*found);
    }

    // No table at all.
    void forget()
    {
        m_values.clear();
        m_fingerprint = {};
    }

    void set(const QString& key, const QString& value)
    {
        remove(key);
        m_values.insert(key, value);
        const Fingerprint entry = hashed(key, value);
        m_fingerprint.first += entry.first;
        m_fingerprint.second += entry.second;
    }

    // Leaves a table, empty or not, in place.
    void remove(const QString& key)
    {
        m_fingerprint.table = true;
        const auto found = m_values.find(key);
        if (found == m_values.end())
            return;
        const Fingerprint entry = hashed(key, *found);
        m_fingerprint.first -= entry.first;
        m_fingerprint.second -= entry.second;
        m_values.erase(found);
    }

private:
    // Spreads a hash over all 64 bits, so that sums of hashes don't cancel
    // in the low ones.
    static quint64 mixed(quint64 z)
    {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    // The value is hashed with a seed made from the name, so that where
    // the name ends and the value starts is part of the hash.
    static Fingerprint hashed(const QString& key, const QString& value)
    {
        const auto half = [&](size_t seed) {
            return mixed(quint64(qHash(value, qHash(key, seed) ^ 0x9e3779b97f4a7c15ULL)));
        };
        return {half(0x243f6a8885a308d3ULL), half(0x13198a2e03707344ULL), true};
    }

    QHash<QString, QString> m_values;
    Fingerprint m_fingerprint;
};
