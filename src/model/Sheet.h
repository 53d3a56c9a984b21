// SPDX-License-Identifier: MIT
#pragma once

#include "engine/LineResult.h"
#include "model/Recovery.h"
#include "model/TextLines.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Defaults;
class Library;
class Preferences;
class SheetDialogs;
class SheetEngine;

// The sheet on screen: its text, its answers from the calculation engine,
// the total around the caret's line, its library of sheets, the footer's
// message and the small state that the window's views share. Every field
// announces each assignment through its signal, also of an equal value.
// Main thread only.
class Sheet : public QObject {
    Q_OBJECT
public:
    static constexpr auto saveDelay = std::chrono::milliseconds(400);
    // Typing without a pause is saved this long after its first change.
    static constexpr auto saveLatest = std::chrono::seconds(2);
    static constexpr auto refreshInterval = std::chrono::seconds(30);
    static constexpr auto flashDuration = std::chrono::seconds(3);
    // A sheet whose file could not be written is tried again this often.
    static constexpr auto saveRetryDelay = std::chrono::seconds(10);

    // What a sheet model is built on. Empty members take the application's
    // own: the data folder, the shared defaults and settings, the
    // calculation engine, the desktop's browser and the build's web site.
    struct Setup {
        QString dataFolder;
        Defaults* defaults = nullptr;
        Preferences* preferences = nullptr;
        // Called once, after the library is loaded.
        std::function<std::unique_ptr<SheetEngine>()> engine;
        SheetDialogs* dialogs = nullptr;
        std::function<bool(const QUrl&)> openURL;
        QString webSite;
        std::chrono::milliseconds refresh = refreshInterval;
        std::chrono::milliseconds save = saveDelay;
        std::chrono::milliseconds saveAtLatest = saveLatest;
        std::chrono::milliseconds saveRetry = saveRetryDelay;
        std::chrono::milliseconds flash = flashDuration;
        // Where texts that cannot be saved go when the application ends
        // without asking; empty for Recovery::places().
        QList<Recovery::Place> recovery;
    };

    // The application's one sheet model; the application fills in the
    // dialogs with setDialogs().
    Sheet();
    // Loads the library, makes the engine, shows and evaluates the current
    // sheet, and starts listening to the settings and the 30-second clock.
    explicit Sheet(Setup setup, QObject* parent = nullptr);
    // Writes a pending save first.
    ~Sheet() override;

    // The first sheet of an empty library.
    static QString welcomeText();
    // The build's address of the product's web site.
    static QString buildWebSite();

    const QString& text() const { return m_text.text(); }
    // A different text is evaluated at once and saved 0.4 s after the last
    // change, or 2 s after the first unsaved one when typing goes on.
    void setText(const QString& text);
    // The same for a change of a few lines, which costs those lines however
    // long the text: lines [first, first + removed) give way to `lines`.
    // False, changing nothing, when those lines are not all in the text.
    bool editLines(qsizetype first, qsizetype removed, const QStringList& lines);
    qsizetype lineCount() const { return m_text.count(); }

    // One answer per line of the text they were evaluated from; briefly
    // still the previous text's after the text changed.
    const QList<LineResult>& results() const { return m_results; }
    // True when the shown answers come from the newest evaluation, so they
    // belong to the text as it is now; false while a newer one is on its way.
    bool resultsCurrent() const { return m_appliedGeneration == m_generation; }
    const std::optional<LineResult>& trailingSubtotal() const { return m_trailingSubtotal; }
    // The total of the block around the current line.
    const std::optional<QString>& total() const { return m_total; }
    const QSet<QString>& names() const { return m_names; }

    // The caret's line, from 0.
    qsizetype currentLine() const { return m_currentLine; }
    void setCurrentLine(qsizetype line);

    // The footer's message; each one clears itself after the flash duration
    // unless another replaced it.
    const std::optional<QString>& flash() const { return m_flash; }
    // The message tells of something that went wrong.
    bool flashWarns() const { return m_flashWarns; }

    // The timers of the delayed save and of the retries, and those that
    // clear the footer's messages, oldest first: tests fire them rather than
    // wait for them.
    QTimer& saveTimer() { return m_saveTimer; }
    QTimer& retryTimer() { return m_retryTimer; }
    const QList<QTimer*>& flashClearings() const { return m_clearings; }

    qreal widest() const { return m_widest; }
    void setWidest(qreal width);
    bool answersHidden() const { return m_answersHidden; }
    void setAnswersHidden(bool hidden);
    bool edgeHot() const { return m_edgeHot; }
    void setEdgeHot(bool hot);
    // The answer column's width; none for the automatic width.
    std::optional<qreal> column() const { return m_column; }
    void setColumn(std::optional<qreal> width);

    // The sheet finder: open, listing the archive, the highlighted sheet.
    bool finding() const { return m_finding; }
    void setFinding(bool finding);
    bool findingArchive() const { return m_findingArchive; }
    void setFindingArchive(bool archive);
    const std::optional<QString>& finderChoice() const { return m_finderChoice; }
    void setFinderChoice(const std::optional<QString>& id);

    Library& library() { return *m_library; }
    const Library& library() const { return *m_library; }

    // Evaluates the whole text again; only the newest evaluation's answers
    // are ever shown.
    void evaluate();
    // Drops the pending save and stores the text in the current sheet now.
    void saveNow();
    // Before a quit the user asked for: saves, and when some text still
    // cannot be written, asks whether to quit anyway; quitting anyway keeps
    // those texts as rescue() does, and asks again when no place took them.
    // True to go on.
    bool mayQuit();
    // Where the texts are once rescue() is done.
    enum class Rescued {
        Saved,   // every one in the sheets folder
        Kept,    // some in recovery files
        Lost,    // some nowhere
    };
    // Before an end that cannot ask (a signal, the session's end): saves,
    // and keeps every text that still cannot be written in a recovery file,
    // saying where on standard error and in the log.
    Rescued rescue();
    // Shows the library's current sheet from its first line; closes the
    // finder unless keepFinding.
    void show(bool keepFinding);
    // The total of the block around `line` over the shown answers, as their
    // evaluation worked it out: asking waits for nothing.
    std::optional<QString> blockTotal(qsizetype line) const;

    // Copying. Copies put plain text on the clipboard, with line
    // references replaced by the answers they refer to.
    std::optional<QString> answer(qsizetype line) const;
    QString line(qsizetype line) const;
    // Copies `text` and shows `message`, or "Copied " and the text.
    void copy(const QString& text, const std::optional<QString>& message = std::nullopt);
    // "rent / 3 = 800"; beeps when the line has no answer.
    void copyLineWithAnswer(qsizetype line);
    void copyAll();
    // Opens the line's expression on the web site, when the settings allow.
    void openOnWeb(qsizetype line);
    // Opens the product's web site; nothing when the build's address is not
    // a usable one.
    void openWebSite();
    // The system's alert sound, for a command that has nothing to act on.
    void beep();

    // The sheet the sheet commands act on: the finder's choice while the
    // finder is open, else the current sheet.
    std::optional<QString> target() const;
    void askNewSheet();
    void askFinding();
    void open(const QString& id);
    void archive(const QString& id);
    void bringBack(const QString& id);
    void toggleArchive(const QString& id);
    void deleteSheet(const QString& id);
    // Asks first; an open finder stays open.
    void confirmDelete(const QString& id);

    // The sheet as aligned plain text, answers beside their lines; none for
    // an unknown id.
    std::optional<QString> exported(const QString& id);
    // Asks where, then writes the exported sheet there.
    void exportSheet(const QString& id);
    // Asks for a folder, then writes every live sheet that is not blank
    // into it, never over a file that is there.
    void exportAll();

    void setDialogs(SheetDialogs* dialogs) { m_dialogs = dialogs; }
    void setOpenURL(std::function<bool(const QUrl&)> openURL);

signals:
    void textChanged();
    void resultsChanged();
    void trailingSubtotalChanged();
    void totalChanged();
    void namesChanged();
    void currentLineChanged();
    void flashChanged();
    void widestChanged();
    void answersHiddenChanged();
    void edgeHotChanged();
    void columnChanged();
    void findingChanged();
    void findingArchiveChanged();
    void finderChoiceChanged();
    // The library's sheets, archive or current sheet changed.
    void libraryChanged();

private:
    void changed();
    void deliver(quint64 generation, SheetEvaluation evaluation);
    void store(const QString& text);
    void setTotal(const std::optional<QString>& total);
    void setFlash(const std::optional<QString>& message, bool warns = false);
    // Shows a message and clears it after the flash duration, unless it changed.
    void flashBriefly(const QString& message, bool warns = false);

    TextLines m_text;
    QList<LineResult> m_results;
    QList<BlockTotal> m_blockTotals;   // of m_results
    std::optional<LineResult> m_trailingSubtotal;
    std::optional<QString> m_total;
    QSet<QString> m_names;
    qsizetype m_currentLine = 0;
    std::optional<QString> m_flash;
    bool m_flashWarns = false;
    qreal m_widest = 0;
    bool m_answersHidden = false;
    bool m_edgeHot = false;
    std::optional<qreal> m_column;
    bool m_finding = false;
    bool m_findingArchive = false;
    std::optional<QString> m_finderChoice;

    Defaults* m_defaults = nullptr;
    Preferences* m_preferences = nullptr;
    SheetDialogs* m_dialogs = nullptr;
    std::function<bool(const QUrl&)> m_openURL;
    QUrl m_webSite;
    std::unique_ptr<Library> m_library;
    std::unique_ptr<SheetEngine> m_engine;
    quint64 m_generation = 0;
    // The generation whose answers are shown.
    quint64 m_appliedGeneration = 0;
    std::chrono::milliseconds m_flashDuration = flashDuration;
    QTimer m_saveTimer;
    QTimer m_saveDeadline;   // runs from the first change not yet saved
    QTimer m_retryTimer;
    QTimer m_clock;
    QList<QTimer*> m_clearings;   // one per message shown briefly
    QList<Recovery::Place> m_recovery;
    // The texts already in recovery files, by sheet: a second end that
    // cannot ask only says where they are.
    QHash<QString, std::pair<QString, QString>> m_recovered;
};
