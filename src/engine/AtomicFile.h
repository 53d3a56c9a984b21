// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

// The one way the application writes its files: sheets, "current-sheet",
// exports, the settings and their copies, the rates cache, recovery files,
// the autostart entry, the launcher's and the demo's files.
namespace AtomicFile {

// How a write or a move ended.
struct Outcome {
    int error = 0;    // the errno of the step that failed; 0 when it worked
    QString reason;   // why it failed, in words for the log or an alert

    explicit operator bool() const { return error == 0; }
    // A failure with the system's words for `error`, or with `reason`.
    static Outcome failed(int error, const QString& reason = QString());
};

struct Options {
    // Only a file that is not there yet is made: whatever is in its place
    // stays, and the write fails.
    bool onlyNew = false;
    // The permissions of a new file, before the umask takes its share. A
    // file replaced keeps its own.
    unsigned mode = 0666;
};

// Replaces the file at `path` with `bytes` at once: they go to a temporary
// file beside it, are flushed to the disk, and only then is it renamed over
// the old one. Every step is checked, so a full disk or a failing device
// gives a failure with its reason, and the old file stays byte for byte as
// it was; a crash mid-write leaves the old file too, and a reader never sees
// half of the new one. Only a regular file is ever replaced: a link is
// never written through, nor replaced (the write fails: "it is a symbolic
// link"), and neither is a folder, a pipe or a device.
Outcome write(const QString& path, const QByteArray& bytes, const Options& options = {});

// Moves a file (or a link, itself) to `to` on the same file system, never
// replacing what is there and never copying: a copy is a write the disk may
// refuse halfway, after which the original would be gone.
Outcome move(const QString& from, const QString& to);

// Whether `name` is what a write of `target` (a file name, no folder)
// leaves behind when the process dies mid-write: the target's name, a dot
// and six random letters of both cases. Names of one case only are spared:
// they are more likely a copy someone made by hand ("settings.json.backup").
bool isLeftover(const QString& name, const QString& target);

// Removes, in `folder` only, the regular files older than `age` whose
// names are leftovers of a target that `isOurs` accepts. Links, folders
// and everything else stay.
void removeLeftovers(const QString& folder, const std::function<bool(const QString& target)>& isOurs,
                     std::chrono::seconds age = std::chrono::minutes(1));

} // namespace AtomicFile
