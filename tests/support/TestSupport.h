// SPDX-License-Identifier: MIT
#pragma once

#include "engine/LineResult.h"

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

inline void PrintTo(const LineResult& r, std::ostream* out)
{
    static const char* const kinds[] = {"blank", "comment", "text", "answer", "assignment", "total", "subtotal", "error"};
    *out << "{" << kinds[int(r.kind)] << ", display=" << (r.display ? r.display->toStdString() : "-")
         << ", detail=" << (r.detail ? r.detail->toStdString() : "-")
         << ", variable=" << (r.variable ? r.variable->toStdString() : "-") << ", derived=" << r.derived << "}";
}
