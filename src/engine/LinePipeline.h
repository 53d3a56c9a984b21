// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Block.h"
#include "engine/LineResult.h"
#include "engine/Syntax.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ScriptContext;

// One evaluation of a sheet: a single pass from the first line to the last
// that turns each line into its result and keeps what later lines build on
// (the names, every line's value, the current block, the last answer, a
// phrase waiting for the next line). A line is tried with each reading in
// turn until one gives a result. Made for one run on the engine's queue.
class LinePipeline {
public:
    // `totals`: the evaluation brings every block's total.
    LinePipeline(ScriptContext& api, Syntax::Sign sign, bool autoSubtotals, bool totals);
    LinePipeline(const LinePipeline&) = delete;
    LinePipeline& operator=(const LinePipeline&) = delete;

    // Resets the script's sign, names and last answer, then reads every
    // line. One result per line, and the subtotal of a last block that no
    // blank line closes.
    SheetEvaluation run(const QStringList& lines);

private:
    // A name's value as later lines read it, and as its bare-name line
    // explains it: the same text, but for a number whose display is rounded,
    // which is read at full precision and explained as shown.
    struct Named {
        QString value;
        QString shown;
    };
    using Names = QHash<QString, Named>;

    // The line being read.
    struct Line {
        qsizetype index = 0;
        QString trimmed = {};          // the whole line
        Syntax::Parts parts = {};
        QString text = {};             // the expression, references to lines above put in
        bool used = false;             // a reference was put in
        QString asked = {};            // the plain reading's question
        std::optional<LineResult> plain = std::nullopt;   // and the script's reply to it, when no answer
    };

    // The readings of a line, in the order they are tried.
    using Reading = std::optional<LineResult> (LinePipeline::*)(Line&);
    static const Reading readings[];
    std::optional<LineResult> namingLine(Line& line);
    std::optional<LineResult> afterDanglingPhrase(Line& line);
    std::optional<LineResult> bareName(Line& line);
    std::optional<LineResult> aggregateLine(Line& line);
    std::optional<LineResult> plainExpression(Line& line);
    std::optional<LineResult> lastAnswerContinued(Line& line);
    std::optional<LineResult> scriptReply(Line& line);

    void read(Line& line);
    void closeBlock();
    // Keeps the total of the block that ends before line `end`.
    void keepTotal(qsizetype end);
    // A line with nothing to read: a comment or an empty expression.
    void note(LineResult result);
    void record(LineResult r);
    std::optional<LineResult> makeSubtotal();

    // A naming line's result: the name defined when the script answers the
    // expression and takes the name.
    std::optional<LineResult> assign(const QString& name, const QString& expression);
    QString withNamesByValue(const QString& expression) const;
    bool hasAggregate(const QString& text) const;
    // Aggregate words that name a value on the sheet keep that value.
    QString withAggregates(const QString& expression);

    ScriptContext& m_api;
    const Syntax::Sign m_sign;
    const bool m_autoSubtotals;
    const bool m_totals;

    Names m_vars;
    QList<std::optional<QString>> m_lineValues;   // one entry per line, so "@N" always reads line N
    Block m_block;
    qsizetype m_blockStart = 0;      // the block's first line
    bool m_noAutoSubtotal = false;   // the block holds a total or a derived line
    std::optional<QString> m_lastAnswer;
    std::optional<QString> m_pendingPrefix;
    SheetEvaluation m_evaluation;
};
