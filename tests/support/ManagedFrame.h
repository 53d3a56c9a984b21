// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStringList>

namespace TestSupport {

// Where the window manager of an X server has the frame of a client window:
// the client's place on the root less the frame's edges that the manager
// publishes (_NET_FRAME_EXTENTS). Empty while the window is not on the
// screen or not yet managed.
inline QRect managedFrame(quintptr window)
{
    // The hang limit: only a hung tool takes this long.
    constexpr int limit = 60'000;
    const auto output = [&](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(limit);
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    const QString id = QString::number(window);
    static const QRegularExpression placeAndSize(QStringLiteral(
        "Absolute upper-left X:\\s+(-?\\d+)\\s+Absolute upper-left Y:\\s+(-?\\d+)[\\s\\S]*"
        "Width:\\s+(\\d+)\\s+Height:\\s+(\\d+)[\\s\\S]*Map State: IsViewable"));
    const QRegularExpressionMatch client = placeAndSize.match(output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}));
    static const QRegularExpression edges(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
    const QRegularExpressionMatch frame = edges.match(
        output(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")}));
    if (!client.hasMatch() || !frame.hasMatch())
        return {};
    const auto number = [](const QRegularExpressionMatch& m, int i) { return m.captured(i).toInt(); };
    const int left = number(frame, 1), right = number(frame, 2), top = number(frame, 3), bottom = number(frame, 4);
    return QRect(number(client, 1) - left, number(client, 2) - top, number(client, 3) + left + right,
                 number(client, 4) + top + bottom);
}

} // namespace TestSupport
