// SPDX-License-Identifier: MIT
#include "demo/Input.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>

namespace Input {

namespace {

// The pauses after each character, times the pace, over and over.
constexpr std::array<double, 6> rhythm = {1.0, 0.7, 1.3, 0.9, 1.6, 0.8};

constexpr double answerInset = 44;   // from the view's right edge
constexpr double edgeAbove = 8;      // above the current line's middle
constexpr double edgeTop = 52;       // without a current line

} // namespace

QList<double> keyPauses(int times, double gap)
{
    // Counts from 1 so that the last press can be told from the others: three presses with a gap
    // of 0.12 give 0.12, 0.12, 0.15. Zero or fewer presses give an empty list.
    QList<double> pauses;
    for (int press = 1; press <= times; ++press)
        pauses.append(press == times ? afterLastKey : gap);
    return pauses;
}

QList<Typed> typing(const QString& text, double pace)
{
    QList<Typed> steps;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    while (clusters.toNextBoundary() != -1) {
        const qsizetype to = clusters.position();
        const QString cluster = text.mid(from, to - from);
        // Line feeds count towards the index too, so each uses up a place in the rhythm. At a pace
        // of 0.065 the first character waits 0.065 s, while a line feed waits 0.15 + 0.195 = 0.345
        // s.
        const qsizetype index = steps.size();
        if (cluster == QLatin1String("\n"))
            steps.append({cluster, true, afterLastKey + 3 * pace});
        else
            steps.append({cluster, false, rhythm[std::size_t(index % qsizetype(rhythm.size()))] * pace});
        from = to;
    }
    return steps;
}

Walk walk(qsizetype target, qsizetype lit, bool litIsWanted)
{
    if (litIsWanted)
        return Walk::None;
    // With nothing lit the walk starts downwards. It also goes down when the lit index equals the
    // target but the item is not the wanted one.
    return lit < 0 || target >= lit ? Walk::Down : Walk::Up;
}

double easeInOut(double t)
{
    if (t < 0.5)
        return 2 * t * t;
    // The two halves meet at t = 0.5, where both give 0.5.
    const double rest = 2 - 2 * t;
    return 1 - rest * rest / 2;
}

QPointF dragPoint(QPointF start, double dx, int k)
{
    return QPointF(start.x() + dx * easeInOut(double(k) / dragSteps), start.y());
}

QPointF answerPoint(const QRectF& line, qreal width)
{
    return QPointF(width - answerInset, line.center().y());
}

QPointF edgePoint(qreal width, qreal column, const std::optional<QRectF>& currentLine)
{
    return QPointF(width - column, currentLine ? currentLine->center().y() - edgeAbove : edgeTop);
}

std::optional<int> revealValue(int value, int maximum, int shift)
{
    if (shift <= 0)
        return std::nullopt;
    // A value of 100 shifted by 50 under a maximum of 120 gives 120; a negative maximum counts as
    // 0.
    return std::min(value + shift, std::max(0, maximum));
}

} // namespace Input
