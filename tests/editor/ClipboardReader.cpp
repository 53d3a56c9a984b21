// SPDX-License-Identifier: MIT
// Prints what the X clipboard holds as text, as any other application
// would read it: for tests that copy in one process and read in another.
// With --selection: what the X11 selection (PRIMARY) offers, a "format"
// line for each of its types, then a "text" line.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QByteArray out;
    if (app.arguments().contains(QStringLiteral("--selection"))) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Selection);
        if (!data)
            return 1;
        for (const QString& format : data->formats())
            out += "format " + format.toUtf8() + '\n';
        out += "text " + data->text().toUtf8() + '\n';
    } else {
        out = QGuiApplication::clipboard()->text().toUtf8();
    }
    std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
    return 0;
}
