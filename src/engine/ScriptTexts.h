// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// As JavaScriptCore declares it: its headers stay private to the engine.
typedef struct OpaqueJSContext* JSGlobalContextRef;

// Big texts of the calculation script that most questions never read (data
// tables, parts run on first need) cost the script engine as much to read
// at load as a third of the code. The build marks each as a single-quoted
// literal behind the comment /*text*/; the host takes them out of the
// source before running it, leaving liftedText(n), a native function that
// hands the text back once the script reaches it. A loader that runs the
// file as it is reads the same literals.
//
// All of it stays UTF-8 as the file holds it, and a text is decoded only
// when the script asks for it: most are never asked for.
namespace ScriptTexts {

// The texts of a script that the build kept lifted, left in its file until
// the script asks for one: most are never asked for, and a start then
// reads no more of the file than the script's code. The file stays open,
// so a file replaced while a start runs still gives its own texts; one cut
// short gives none.
class FileTexts {
public:
    struct Span {
        qint64 at = 0;
        qint64 size = 0;
    };
    FileTexts(int descriptor, QList<Span> spans);
    ~FileTexts();
    FileTexts(const FileTexts&) = delete;
    FileTexts& operator=(const FileTexts&) = delete;

    qsizetype size() const { return m_spans.size(); }
    // Text n as the file holds it now; nothing when it can't be read whole.
    std::optional<QByteArray> text(qsizetype n) const;

private:
    int m_descriptor;
    QList<Span> m_spans;
};

struct Lifted {
    QByteArray source;          // the script with each marked literal replaced by liftedText(n)
    QList<QByteArray> texts;    // the literals' values, n being the index
    // Instead of `texts`, where they lie in the build's file (read()).
    std::shared_ptr<const FileTexts> inFile;

    bool hasTexts() const { return !texts.isEmpty() || (inFile && inFile->size() > 0); }
};

// Takes every marked literal out of `source` (UTF-8). A literal with an
// escape other than \\ \' \" \n \r, or with no end on its line, is left in
// place. Lines do not move.
Lifted lift(QByteArrayView source);

// The script file at `path`, lifted; nothing when it cannot be read or is
// not UTF-8. The build lifts its own script beforehand (liftedPath): that
// is read instead while it was made from the script as it is now, its
// texts left in it (Lifted::inFile).
std::optional<Lifted> read(const QString& path);

// Where the build keeps the script at `scriptPath` lifted.
QString liftedPath(const QString& scriptPath);

// A file's size and when it last changed, in whole seconds since the epoch
// (what an install keeps of it); -1 each when it cannot be looked at.
struct Stamp {
    qint64 size = -1;
    qint64 changed = -1;
};
Stamp stampOf(const QString& path);

// The script lifted, as the build keeps it, made from the script with
// `stamp`; and back, nothing when it was made from another script or is
// damaged.
QByteArray pack(const Lifted& lifted, Stamp stamp);
std::optional<Lifted> unpack(QByteArrayView packed, Stamp stamp);

// Defines liftedText(n) in the context's global object, giving the texts
// of `lifted` (its source is not used).
void install(JSGlobalContextRef context, Lifted lifted);

} // namespace ScriptTexts
