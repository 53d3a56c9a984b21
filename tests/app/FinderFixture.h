// SPDX-License-Identifier: MIT
#pragma once

#include "model/Defaults.h"
#include "model/Sheet.h"
#include "model/SheetDialogs.h"
#include "model/SheetEngine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace FinderTest {

// Never answers: the finder's tests look at the library, not at answers.
class QuietEngine : public SheetEngine {
public:
    void evaluate(QStringList, Syntax::Sign, bool, std::function<void(SheetEvaluation)>) override {}
    SheetEvaluation evaluateNow(const QStringList&, Syntax::Sign, bool) override { return {}; }
    void setOnRatesChanged(std::function<void()>) override {}
};

// Answers every question as told and keeps what it was asked.
class ScriptedDialogs : public SheetDialogs {
public:
    bool confirm(const Question& question) override
    {
        asked.push_back(question);
        return answer;
    }
    std::optional<QString> exportLocation(const QString&) override { return std::nullopt; }
    std::optional<QString> exportFolder(const QString&) override { return std::nullopt; }
    void beep() override {}

    bool answer = false;
    std::vector<Question> asked;
};

struct StoredSheet {
    const char* id;
    const char* text;
    qint64 hoursOld;   // how long ago it last changed
};

// Three live sheets, newest first, and two archived ones; "bravo" is the
// sheet on screen.
inline const std::vector<StoredSheet> liveSheets = {
    {"alpha", "# Groceries\nmilk 2\neggs 12\nbread 3", 1},
    {"bravo", "Trip to Rome\n\n  flights 420\nhotel 3 \xC3\x97 180\ntrain 40", 49},
    {"charlie", "rent := 2,400\nrent / 3", 240},
};
inline const std::vector<StoredSheet> archivedSheets = {
    {"xray", "Old budget\nbudget 1,000", 500},
    {"yankee", "Taxes 2023", 9000},
};

// A sheet model over a temporary data folder holding the given sheets.
struct FinderFixture {
    explicit FinderFixture(const std::vector<StoredSheet>& live = liveSheets,
                           const std::vector<StoredSheet>& archived = archivedSheets,
                           const QString& current = QStringLiteral("bravo"))
        : defaults(dir.filePath(QStringLiteral("defaults.ini")))
    {
        const QString data = dir.filePath(QStringLiteral("data"));
        const QString sheets = QDir(data).filePath(QStringLiteral("sheets"));
        store(sheets, live);
        store(QDir(sheets).filePath(QStringLiteral("archive")), archived);
        QFile pointer(QDir(data).filePath(QStringLiteral("current-sheet")));
        if (pointer.open(QIODevice::WriteOnly))
            pointer.write(current.toUtf8());
        pointer.close();

        Sheet::Setup setup;
        setup.dataFolder = data;
        setup.defaults = &defaults;
        setup.dialogs = &dialogs;
        setup.engine = [] { return std::make_unique<QuietEngine>(); };
        sheet = std::make_unique<Sheet>(std::move(setup));
    }

    static void store(const QString& folder, const std::vector<StoredSheet>& sheets)
    {
        QDir().mkpath(folder);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const StoredSheet& s : sheets) {
            QFile file(QDir(folder).filePath(QString::fromLatin1(s.id) + QStringLiteral(".txt")));
            if (!file.open(QIODevice::WriteOnly))
                continue;
            file.write(s.text);
            file.flush();
            file.setFileTime(now.addSecs(-3600 * s.hoursOld), QFileDevice::FileModificationTime);
        }
    }

    QTemporaryDir dir;
    Defaults defaults;
    ScriptedDialogs dialogs;
    std::unique_ptr<Sheet> sheet;
};

// The ids of a list of sheets, in order.
template <typename Docs>
QStringList ids(const Docs& docs)
{
    QStringList out;
    for (const auto& doc : docs)
        out.append(doc.id);
    return out;
}

} // namespace FinderTest
