// SPDX-License-Identifier: MIT
#pragma once

#include "app/SheetWindow.h"
#include "editor/Motion.h"
#include "model/Defaults.h"
#include "model/Preferences.h"
#include "model/Sheet.h"
#include "model/SheetDialogs.h"
#include "model/SheetEngine.h"

#include <QTemporaryDir>

#include <memory>

namespace WindowTest {

// Answers a number with itself at once; two numbers or more total their sum.
class NumberEngine : public SheetEngine {
public:
    void evaluate(QStringList lines, Syntax::Sign sign, bool autoSubtotals,
                  std::function<void(SheetEvaluation)> completion) override
    {
        completion(evaluateNow(lines, sign, autoSubtotals));
    }
    // Numbers answer themselves; the whole sheet is one block, whose total
    // is the sum of two or more numbers.
    SheetEvaluation evaluateNow(const QStringList& lines, Syntax::Sign, bool) override
    {
        SheetEvaluation evaluation;
        double sum = 0;
        int count = 0;
        for (const QString& line : lines) {
            LineResult result;
            bool number = false;
            const double value = line.toDouble(&number);
            result.kind = number ? LineResult::Kind::Answer : LineResult::Kind::Text;
            if (number) {
                result.display = line.trimmed();
                sum += value;
                ++count;
            }
            evaluation.lines.append(result);
        }
        if (count > 1)
            evaluation.totals.append({0, lines.size() - 1, QString::number(sum)});
        return evaluation;
    }
    void setOnRatesChanged(std::function<void()>) override {}
};

class CountingDialogs : public SheetDialogs {
public:
    bool confirm(const Question&) override { return false; }
    std::optional<QString> exportLocation(const QString&) override
    {
        ++exports;
        return std::nullopt;
    }
    std::optional<QString> exportFolder(const QString&) override { return std::nullopt; }
    void beep() override { ++beeps; }
    int beeps = 0;
    int exports = 0;
};

// A sheet on its own data folder and the shared settings (the window's
// colours and fonts read those), with animations ended at once.
struct SheetFixture {
    explicit SheetFixture(const QString& text = QString())
        : defaults(dir.filePath(QStringLiteral("defaults.ini")))
    {
        Motion::setScale(0);
        Sheet::Setup setup;
        setup.dataFolder = dir.filePath(QStringLiteral("data"));
        setup.defaults = &defaults;
        setup.dialogs = &dialogs;
        setup.engine = [] { return std::make_unique<NumberEngine>(); };
        setup.webSite = QStringLiteral("https://reckonette.example/");
        setup.openURL = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
        sheet = std::make_unique<Sheet>(std::move(setup));
        sheet->setText(text);
    }
    ~SheetFixture()
    {
        // The next test starts from the settings' defaults.
        Preferences& prefs = Preferences::shared();
        prefs.setFontSize(13);
        prefs.setThemeSwitch(true);
        prefs.setMode(Preferences::Mode::System);
        prefs.setHotkey(std::nullopt);
        prefs.setOpenInBrowser(false);
        Motion::setScale(1);
    }

    QTemporaryDir dir;
    Defaults defaults;
    CountingDialogs dialogs;
    QList<QUrl> opened;
    std::unique_ptr<Sheet> sheet;
};

} // namespace WindowTest
