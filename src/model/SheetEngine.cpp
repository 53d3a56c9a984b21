// SPDX-License-Identifier: MIT
#include "model/SheetEngine.h"

#include "engine/CalcEngine.h"

namespace {

// Adapts CalcEngine to the SheetEngine interface, so that callers of calculating() hold the real
// engine without seeing its type. Each override passes its arguments on to the one m_engine; no
// state is kept besides it.
class CalculatingEngine final : public SheetEngine {
public:
    explicit CalculatingEngine(const QString& dataFolder)
        : m_engine(false, options(dataFolder))
    {
    }

    void evaluate(QStringList lines, Syntax::Sign sign, bool autoSubtotals,
                  std::function<void(SheetEvaluation)> completion) override
    {
        m_engine.evaluate(std::move(lines), sign, autoSubtotals, std::move(completion));
    }

    void evaluateLines(TextLines lines, Syntax::Sign sign, bool autoSubtotals,
                       std::function<void(SheetEvaluation)> completion) override
    {
        // The text goes over as a function, so toList() runs only when the engine calls it. The
        // lambda owns its TextLines, whose chunks stay unchanged while the sheet is edited.
        m_engine.evaluateLines([lines = std::move(lines)] { return lines.toList(); }, sign, autoSubtotals,
                               std::move(completion));
    }

    SheetEvaluation evaluateNow(const QStringList& lines, Syntax::Sign sign, bool autoSubtotals) override
    {
        return m_engine.evaluateSheetNow(lines, sign, autoSubtotals);
    }

    void setOnRatesChanged(std::function<void()> callback) override
    {
        m_engine.setOnRatesChanged(std::move(callback));
    }

private:
    // Static, as it runs while m_engine is still to be constructed.
    static EngineOptions options(const QString& dataFolder)
    {
        EngineOptions options;
        options.dataFolder = dataFolder;
        return options;
    }

    CalcEngine m_engine;
};

} // namespace

std::unique_ptr<SheetEngine> SheetEngine::calculating(const QString& dataFolder)
{
    return std::make_unique<CalculatingEngine>(dataFolder);
}
