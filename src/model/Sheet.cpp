// SPDX-License-Identifier: MIT
#include "model/Sheet.h"

#include "engine/Home.h"
#include "model/Defaults.h"
#include "model/Library.h"
#include "model/Log.h"
#include "model/Notifications.h"
#include "model/Preferences.h"
#include "model/SheetDialogs.h"
#include "model/SheetEngine.h"
#include "model/SheetText.h"
#include "model/TextFile.h"
#include "model/WebSite.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <cerrno>

namespace {

// This key and the next are read once by the constructor and written by setAnswersHidden() and
// setColumn(). Renaming one would leave the value already stored under the old name unread.
const QString answersHiddenKey = QStringLiteral("answersHidden");
const QString answerColumnKey = QStringLiteral("answerColumn");

// The root of the web site, or an invalid address when the setting is not
// one https address: nothing else is ever opened.
QUrl siteRoot(const QString& address)
{
    // Strict parsing makes a malformed address invalid instead of repairing it. A fragment is
    // refused below because openOnWeb() sets its own on a copy of this address.
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty() || url.hasFragment())
        return QUrl();
    // An address of a host alone gets the path "/", so that a fragment added later follows a
    // slash.
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    return url;
}

// Nothing on screen shows that the browser never came.
void openInBrowser(const std::function<bool(const QUrl&)>& open, const QUrl& url)
{
    if (!open(url))
        qCWarning(lcModel, "reckonette: could not open %s in the browser", qUtf8Printable(url.toString()));
}

// Says why an export could not be written.
void sayNotExported(const QString& path, const QString& reason)
{
    qCWarning(lcModel, "reckonette: could not export to %s: %s", qUtf8Printable(QDir::toNativeSeparators(path)),
              qUtf8Printable(reason));
}

} // namespace

Sheet::Sheet()
    : Sheet(Setup{})
{
}

// The order of the steps matters: the timers and settings are ready before the library loads, and
// the library and the engine both exist before setText(), which evaluates and schedules a save.
Sheet::Sheet(Setup setup, QObject* parent)
    : QObject(parent)
{
    const QString dataFolder = setup.dataFolder.isEmpty() ? Home::url() : setup.dataFolder;
    m_defaults = setup.defaults ? setup.defaults : &Defaults::shared();
    m_preferences = setup.preferences ? setup.preferences : &Preferences::shared();
    m_dialogs = setup.dialogs;
    // Only this one member is moved out of the setup; the others are still read further down. An
    // empty function is replaced by the desktop's browser, so m_openURL can be called without a
    // check.
    setOpenURL(std::move(setup.openURL));
    m_webSite = siteRoot(setup.webSite.isEmpty() ? buildWebSite() : setup.webSite);
    m_flashDuration = setup.flash;
    m_recovery = setup.recovery.isEmpty() ? Recovery::places() : setup.recovery;

    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(setup.save);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] { store(text()); });
    m_saveDeadline.setSingleShot(true);
    m_saveDeadline.setInterval(setup.saveAtLatest);
    // The save timer is stopped first, or the same text would be stored again up to one save delay
    // later. The deadline itself needs no stop here, as store() does that.
    connect(&m_saveDeadline, &QTimer::timeout, this, [this] {
        m_saveTimer.stop();
        store(text());
    });
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(setup.saveRetry);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] { store(text()); });

    // Read once: a value written elsewhere meanwhile counts from the next start.
    m_answersHidden = m_defaults->flag(answersHiddenKey).value_or(false);
    m_column = m_defaults->number(answerColumnKey);

    m_library = std::make_unique<Library>(dataFolder, welcomeText());
    // A factory in the setup must return an engine, not null: the next steps call it without a
    // check.
    m_engine = setup.engine ? setup.engine() : SheetEngine::calculating(dataFolder);

    // A sheet with text is evaluated here and once more below; only the
    // second evaluation's answers are shown.
    setText(m_library->current().text);
    setFinding(qEnvironmentVariableIsSet("RECKONETTE_FIND"));

    connect(m_library.get(), &Library::docsChanged, this, &Sheet::libraryChanged);
    connect(m_library.get(), &Library::archivedChanged, this, &Sheet::libraryChanged);
    connect(m_library.get(), &Library::currentIDChanged, this, &Sheet::libraryChanged);
    connect(m_library.get(), &Library::keptElsewhere, this, [this] {
        flashBriefly(QStringLiteral("Changed elsewhere: kept as a sheet of its own"), true);
    });

    // The engine keeps this callback, so it holds a guarded pointer: a call that comes after the
    // sheet is destroyed does nothing.
    m_engine->setOnRatesChanged([self = QPointer<Sheet>(this)] {
        if (self)
            self->evaluate();
    });
    // This also covers a blank sheet, for which setText() saw no difference and evaluated nothing.
    // For a sheet with text it is generation 2, so a late answer to generation 1 is dropped by
    // deliver().
    evaluate();

    Notifications& notifications = Notifications::shared();
    // evaluate() reads both settings afresh on each run, so running it again is enough to apply a
    // change.
    connect(&notifications, &Notifications::namingChanged, this, &Sheet::evaluate);
    connect(&notifications, &Notifications::autoSubtotalsChanged, this, &Sheet::evaluate);

    // Answers that depend on the time or on rates stay current.
    m_clock.setInterval(setup.refresh);
    connect(&m_clock, &QTimer::timeout, this, &Sheet::evaluate);
    m_clock.start();

    // The last moments of typing are written before the application ends.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &Sheet::saveNow);
}

Sheet::~Sheet()
{
    // An active save timer means a change not yet stored; an active retry timer means that some
    // text could not be written. The deadline needs no check, because changed() starts it only
    // alongside the save timer. The library is called directly, since store() could show a message
    // and start timers on an object that is going away.
    if (m_saveTimer.isActive() || m_retryTimer.isActive())
        m_library->save(text());
}

QString Sheet::welcomeText()
{
    return QStringLiteral("# One question a line\n"
                          "\n"
                          "Lunch: $12 \u00D7 3\n"
                          "Tip: ans \u00D7 15%\n"
                          "sum\n"
                          "\n"
                          "price := $8 \u00D7 3\n"
                          "price in eur\n"
                          "from 1 jan to christmas\n"
                          "3pm tokyo in london\n"
                          "20 ml in teaspoons");
}

QString Sheet::buildWebSite()
{
    return QString::fromUtf8(WebSite::address);
}

void Sheet::setText(const QString& text)
{
    // The comparison comes before the assignment, while the old text is still there. An equal text
    // is announced but neither evaluated nor saved.
    const bool differs = text != m_text.text();
    if (differs)
        m_text = TextLines(text);
    emit textChanged();
    if (differs)
        changed();
}

bool Sheet::editLines(qsizetype first, qsizetype removed, const QStringList& lines)
{
    // Subtracting on the right avoids overflow in first + removed. With 5 lines, first 3 and
    // removed 2 pass, as 3 > 3 is false; removed 3 is refused, as 3 > 2. When removed exceeds the
    // line count, the right side is negative and every first is refused.
    if (first < 0 || removed < 0 || first > m_text.count() - removed)
        return false;
    // Unequal counts are a change by themselves. With equal counts the lines are compared one by
    // one up to the first difference, and the check above keeps first + i inside the text. This
    // has to happen before replace(), which discards the old lines.
    bool differs = removed != lines.size();
    for (qsizetype i = 0; i < lines.size() && !differs; ++i)
        differs = lines.at(i) != m_text.at(first + i);
    if (!m_text.replace(first, removed, lines))
        return false;
    emit textChanged();
    if (differs)
        changed();
    return true;
}

void Sheet::changed()
{
    evaluate();
    // A burst of typing writes the file once, after its last change; one
    // that never pauses is still written every few seconds, so a crash
    // loses seconds of it, not minutes. The text is joined when it is
    // written, not at every change.
    m_saveTimer.start();
    // A running deadline is left alone, unlike the save timer, which starts over at each change.
    // With the default times and a change every 300 ms, the 400 ms save timer never runs out, but
    // the deadline still fires 2 s after the first change.
    if (!m_saveDeadline.isActive())
        m_saveDeadline.start();
}

void Sheet::evaluate()
{
    // The number goes up before the engine is called, so resultsCurrent() is false from here on,
    // and an engine that answers within the call already finds its own number to be the newest.
    const quint64 generation = ++m_generation;
    m_engine->evaluateLines(m_text, m_preferences->nameSign(), m_preferences->autoSubtotals(),
                       [self = QPointer<Sheet>(this), generation](SheetEvaluation evaluation) {
                           if (self)
                               self->deliver(generation, std::move(evaluation));
                       });
}

void Sheet::deliver(quint64 generation, SheetEvaluation evaluation)
{
    // A fast typist starts a new evaluation before the last one returns;
    // answers from an older generation would overwrite fresher ones.
    if (generation != m_generation)
        return;
    // This is set before any signal goes out, so that listeners asking resultsCurrent() get true.
    // If generations 4 and 5 are both under way, the answer to 4 is dropped above whether it comes
    // before or after that of 5.
    m_appliedGeneration = generation;

    // The answers and the block totals are replaced together, ahead of the signal, because
    // blockTotal() reads both.
    m_results = std::move(evaluation.lines);
    m_blockTotals = std::move(evaluation.totals);
    emit resultsChanged();
    m_trailingSubtotal = std::move(evaluation.trailingSubtotal);
    emit trailingSubtotalChanged();
    // The set is built anew each time, so a name no longer assigned on any line disappears, and
    // one assigned on several lines is held once.
    QSet<QString> names;
    for (const LineResult& result : std::as_const(m_results)) {
        if (result.variable)
            names.insert(*result.variable);
    }
    m_names = std::move(names);
    emit namesChanged();
    // The caret may have moved while the answers were on their way; setCurrentLine() left the
    // total to this call.
    setTotal(blockTotal(m_currentLine));
}

void Sheet::setCurrentLine(qsizetype line)
{
    const bool moved = line != m_currentLine;
    m_currentLine = line;
    emit currentLineChanged();
    // While answers are on their way the total would be the old answers';
    // their arrival sets it instead.
    if (moved && resultsCurrent())
        setTotal(blockTotal(line));
}

std::optional<QString> Sheet::blockTotal(qsizetype line) const
{
    return BlockTotal::around(m_results, m_blockTotals, line);
}

void Sheet::setTotal(const std::optional<QString>& total)
{
    m_total = total;
    emit totalChanged();
}

void Sheet::saveNow()
{
    m_saveTimer.stop();
    store(text());
}

void Sheet::store(const QString& text)
{
    // The deadline ends even when the write fails. From then on the retry timer covers the text,
    // and the next change starts a new deadline.
    m_saveDeadline.stop();
    // The result speaks for this text only. When it was written but another sheet still is not,
    // the retry timer starts below without a message.
    const bool saved = m_library->save(text);
    // Tried again until every sheet is written, also one left or archived
    // since its write failed: the disk may come back.
    if (saved && m_library->unsaved().isEmpty()) {
        m_retryTimer.stop();
        return;
    }
    // The library keeps the text and writes it with its next save.
    if (!saved)
        flashBriefly(QStringLiteral("Couldn't save the sheet"), true);
    m_retryTimer.start();
}

bool Sheet::mayQuit()
{
    // Saving first means the user is asked only about texts that could not be written just now.
    saveNow();
    if (m_library->unsaved().isEmpty())
        return true;
    // Nothing can ask: the texts go where an end by a signal puts them.
    if (!m_dialogs) {
        rescue();
        return true;
    }
    const SheetDialogs::Question question{
        QStringLiteral("The sheet couldn't be saved"),
        QStringLiteral("If you quit now, the unsaved changes go to a recovery file."),
        QStringLiteral("Quit Anyway"),
        QStringLiteral("Cancel"),
    };
    // After a no the texts stay with the library, and the retry timer that store() started goes on
    // trying.
    if (!m_dialogs->confirm(question))
        return false;
    // rescue() saves once more, so a disk that came back while the question was open ends as
    // Saved, with no recovery file needed.
    if (rescue() != Rescued::Lost)
        return true;
    // No place took them: the quit must not pass for one that kept them.
    const SheetDialogs::Question lost{
        QStringLiteral("The changes couldn't be kept"),
        QStringLiteral("No recovery file could be written; quitting now loses them."),
        QStringLiteral("Quit Anyway"),
        QStringLiteral("Cancel"),
    };
    return m_dialogs->confirm(lost);
}

Sheet::Rescued Sheet::rescue()
{
    saveNow();
    const QList<Library::Doc> unsaved = m_library->unsaved();
    // Only texts without a recovery file of their own are written. A sheet rescued with the same
    // text before is skipped; one edited since then is written again.
    QList<Library::Doc> fresh;
    for (const Library::Doc& doc : unsaved) {
        const auto kept = m_recovered.constFind(doc.id);
        if (kept == m_recovered.cend() || kept->first != doc.text)
            fresh.append(doc);
    }
    // The result is matched to the sheets by position, with no value where a text could not be
    // kept.
    const QList<std::optional<QString>> places = Recovery::keep(fresh, m_recovery, QDateTime::currentDateTime());
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        // Only a success replaces the entry, so after a failure it may still name the file of an
        // older text.
        if (places[i])
            m_recovered.insert(fresh[i].id, {fresh[i].text, *places[i]});
    }
    // This is the best outcome still possible; a single text without a file lowers it to Lost in
    // the loop below.
    Rescued rescued = unsaved.isEmpty() ? Rescued::Saved : Rescued::Kept;
    for (const Library::Doc& doc : unsaved) {
        const QString what =
            QStringLiteral("reckonette: the sheet \u201C") + doc.title() + QStringLiteral("\u201D couldn't be saved");
        const auto kept = m_recovered.constFind(doc.id);
        // The text is compared again because an entry may be left from an earlier rescue. Without
        // this, a file holding an older text would be reported as holding this one.
        if (kept != m_recovered.cend() && kept->first == doc.text) {
            Recovery::say(what + QStringLiteral("; its text is in ") + QDir::toNativeSeparators(kept->second));
        } else {
            Recovery::say(what + QStringLiteral(", and no recovery file could be written; its changes are lost"));
            rescued = Rescued::Lost;
        }
    }
    return rescued;
}

void Sheet::show(bool keepFinding)
{
    if (!keepFinding)
        setFinding(false);
    const QString current = m_library->current().text;
    // Skipping an equal text spares an evaluation and a save, for example after archiving a sheet
    // that was not on screen.
    if (text() != current)
        setText(current);
    // If the new text's answers are still on their way, the total is left to deliver().
    setCurrentLine(0);
}

void Sheet::setFlash(const std::optional<QString>& message, bool warns)
{
    m_flash = message;
    // Without a message the warning mark is false too, whatever the caller passed.
    m_flashWarns = message && warns;
    emit flashChanged();
}

void Sheet::flashBriefly(const QString& message, bool warns)
{
    setFlash(message, warns);
    // One clearing per message: a newer, different message stays, and the
    // same message shown twice goes with the first clearing.
    auto* clearing = new QTimer(this);
    clearing->setSingleShot(true);
    connect(clearing, &QTimer::timeout, this, [this, clearing, message] {
        // The timer leaves the list before it is deleted, so flashClearings() holds no dangling
        // pointer. Deletion is deferred because the timer's own signal is still being delivered.
        m_clearings.removeOne(clearing);
        clearing->deleteLater();
        if (m_flash == message)
            setFlash(std::nullopt);
    });
    m_clearings.append(clearing);
    clearing->start(m_flashDuration);
}

void Sheet::setWidest(qreal width)
{
    m_widest = width;
    emit widestChanged();
}

void Sheet::setAnswersHidden(bool hidden)
{
    m_answersHidden = hidden;
    m_defaults->setFlag(answersHiddenKey, hidden);
    emit answersHiddenChanged();
}

void Sheet::setEdgeHot(bool hot)
{
    m_edgeHot = hot;
    emit edgeHotChanged();
}

void Sheet::setColumn(std::optional<qreal> width)
{
    m_column = width;
    // No width removes the stored value rather than writing a placeholder, so the next start also
    // finds none and uses the automatic width.
    if (width)
        m_defaults->setNumber(answerColumnKey, *width);
    else
        m_defaults->remove(answerColumnKey);
    emit columnChanged();
}

void Sheet::setFinding(bool finding)
{
    m_finding = finding;
    emit findingChanged();
}

void Sheet::setFindingArchive(bool archive)
{
    m_findingArchive = archive;
    emit findingArchiveChanged();
}

void Sheet::setFinderChoice(const std::optional<QString>& id)
{
    m_finderChoice = id;
    emit finderChoiceChanged();
}

void Sheet::setOpenURL(std::function<bool(const QUrl&)> openURL)
{
    if (openURL)
        m_openURL = std::move(openURL);
    else
        m_openURL = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

void Sheet::beep()
{
    if (m_dialogs)
        m_dialogs->beep();
}

// Copying

std::optional<QString> Sheet::answer(qsizetype line) const
{
    return SheetText::answerOf(m_results, line);
}

QString Sheet::line(qsizetype line) const
{
    // A line outside the text gives an empty string, which a caller can't tell from a blank line.
    return line >= 0 && line < m_text.count() ? m_text.at(line) : QString();
}

void Sheet::copy(const QString& text, const std::optional<QString>& message)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
    flashBriefly(message.value_or(QStringLiteral("Copied ") + text));
}

void Sheet::copyLineWithAnswer(qsizetype line)
{
    const auto copied = SheetText::lineCopy(text(), line, m_results);
    if (!copied) {
        beep();
        return;
    }
    copy(*copied, QStringLiteral("Copied the line"));
}

void Sheet::copyAll()
{
    copy(SheetText::sheetCopy(text(), m_results, m_trailingSubtotal), QStringLiteral("Copied the sheet"));
}

void Sheet::openOnWeb(qsizetype line)
{
    if (!m_preferences->openInBrowser() || !m_webSite.isValid())
        return;
    // The fragment goes on a copy, so m_webSite stays the bare address for the next call and for
    // openWebSite().
    QUrl url = m_webSite;
    const QString fragment = SheetText::webFragment(text(), line, m_results, m_preferences->nameSign());
    // With an empty fragment the site's root page opens. A malformed one makes the address invalid
    // in strict mode, and the check below then opens nothing.
    if (!fragment.isEmpty())
        url.setFragment(fragment, QUrl::StrictMode);
    if (url.isValid())
        openInBrowser(m_openURL, url);
}

void Sheet::openWebSite()
{
    if (m_webSite.isValid())
        openInBrowser(m_openURL, m_webSite);
}

// Sheet commands

std::optional<QString> Sheet::target() const
{
    // With the finder open and nothing highlighted there is no target; the current sheet does not
    // stand in for it.
    if (m_finding)
        return m_finderChoice;
    return m_library->currentID();
}

void Sheet::askNewSheet()
{
    // The text must be saved before the library changes its current sheet, because store() writes
    // to whichever sheet is current. The other sheet commands save first for the same reason.
    saveNow();
    m_library->create();
    show(false);
}

void Sheet::askFinding()
{
    setFinding(!m_finding);
}

void Sheet::open(const QString& id)
{
    saveNow();
    // While the finder lists the archive, the chosen sheet is brought back among the live ones
    // before it is opened.
    if (m_findingArchive)
        m_library->unarchive(id);
    m_library->open(id);
    show(false);
}

void Sheet::archive(const QString& id)
{
    saveNow();
    m_library->archive(id);
    // The archived sheet may have been the one on screen, so the library's current sheet is shown
    // again. The finder stays as it was, so that several sheets can be archived in a row.
    show(true);
}

void Sheet::bringBack(const QString& id)
{
    saveNow();
    m_library->unarchive(id);
    show(true);
}

void Sheet::toggleArchive(const QString& id)
{
    const QList<Library::Doc>& archived = m_library->archived();
    // An id not found in the archive is handed to archive(), without a check that it names a live
    // sheet.
    const bool isArchived =
        std::any_of(archived.begin(), archived.end(), [&](const Library::Doc& doc) { return doc.id == id; });
    if (isArchived)
        bringBack(id);
    else
        archive(id);
}

void Sheet::deleteSheet(const QString& id)
{
    saveNow();
    m_library->deleteSheet(id);
    show(false);
}

void Sheet::confirmDelete(const QString& id)
{
    const auto doc = m_library->doc(id);
    // Without dialogs nobody can confirm, so nothing is deleted.
    if (!doc || !m_dialogs)
        return;
    const SheetDialogs::Question question{
        QStringLiteral("Delete \u201C") + doc->title() + QStringLiteral("\u201D?"),
        QStringLiteral("The sheet and everything on it go. This can't be undone."),
        QStringLiteral("Delete"),
        QStringLiteral("Cancel"),
    };
    if (!m_dialogs->confirm(question))
        return;
    // deleteSheet() closes the finder through show(false), so its state is noted here and put back
    // afterwards.
    const bool wasFinding = m_finding;
    deleteSheet(id);
    setFinding(wasFinding);
}

// Exporting

std::optional<QString> Sheet::exported(const QString& id)
{
    // Saving first brings the library's copy of the current sheet up to date with the screen.
    saveNow();
    const auto doc = m_library->doc(id);
    if (!doc)
        return std::nullopt;
    // A line break at the end counts as one more, empty line: a text of two lines that ends in a
    // break gives 3 entries. The size comparison below relies on this count.
    const QStringList lines = doc->text.split(u'\n');
    // The shown answers serve only when they were worked out from this very
    // text: after an edit they may still be the previous text's.
    const bool shownFit = id == m_library->currentID() && doc->text == text() && resultsCurrent()
        && m_results.size() == lines.size();
    if (shownFit)
        return SheetText::exportedText(doc->text, m_results, m_trailingSubtotal);
    // This evaluation is returned directly and does not pass through deliver(), so the generation
    // and the answers on screen stay as they are.
    const SheetEvaluation evaluation =
        m_engine->evaluateNow(lines, m_preferences->nameSign(), m_preferences->autoSubtotals());
    return SheetText::exportedText(doc->text, evaluation.lines, evaluation.trailingSubtotal);
}

void Sheet::exportSheet(const QString& id)
{
    if (!m_library->doc(id) || !m_dialogs)
        return;
    const auto text = exported(id);
    // Named after the text just saved, so a title typed a moment ago counts.
    const auto doc = m_library->doc(id);
    if (!text || !doc)
        return;
    const auto location = m_dialogs->exportLocation(SheetText::exportFileName(*doc, {}));
    // A cancelled panel and an empty path both end the export without a message or a beep.
    if (!location || location->isEmpty())
        return;
    if (const AtomicFile::Outcome written = TextFile::write(*location, *text); !written) {
        sayNotExported(*location, written.reason);
        beep();
        return;
    }
    flashBriefly(QStringLiteral("Exported ") + QFileInfo(*location).fileName());
}

void Sheet::exportAll()
{
    if (!m_dialogs)
        return;
    const auto folder = m_dialogs->exportFolder(QStringLiteral("Export Here"));
    if (!folder || folder->isEmpty())
        return;
    const QDir dir(*folder);
    // Names are held in lower case, so "Notes.txt" in the folder also rules out "notes.txt", which
    // would be the same file on a file system that ignores case.
    QSet<QString> taken;
    // Folders, hidden files and system entries count as well, since each of them occupies its
    // name.
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        taken.insert(entry.toLower());

    // Saving first settles the order of the sheets before walking them.
    saveNow();
    // The loop walks its own copy of the list, because exported() saves on every turn and the
    // library's list could change under it.
    const QList<Library::Doc> docs = m_library->docs();
    int count = 0;
    for (const Library::Doc& doc : docs) {
        if (doc.isEmpty())
            continue;
        const auto text = exported(doc.id);
        if (!text)
            continue;
        const QString name = SheetText::exportFileName(doc, taken);
        // A name stays taken even when its file fails.
        taken.insert(name.toLower());
        // A failed file is logged and the loop goes on, so one bad write doesn't keep the other
        // sheets from being exported.
        if (const AtomicFile::Outcome written = TextFile::write(dir.filePath(name), *text))
            ++count;
        else
            sayNotExported(dir.filePath(name), written.reason);
    }
    // Only files really written are counted, so the message may read "Exported 0 sheets"; 1 alone
    // drops the "s".
    flashBriefly(QStringLiteral("Exported ") + QString::number(count) + QStringLiteral(" sheet")
                 + (count == 1 ? QString() : QStringLiteral("s")));
}
