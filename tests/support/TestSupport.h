// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <ostream>

namespace TestSupport {

// A test fixture file under tests/fixtures.
QString fixture(const QString& name);

// Writes text to a file, creating its folder; true on success.
bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace TestSupport

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
