// SPDX-License-Identifier: MIT
#pragma once

#include "model/Library.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Keeping sheets that could not be saved when the application must end
// without asking (a signal, the session's end): each text goes to a file of
// its own outside the data folder, private to the user.
namespace Recovery {

// A folder the files may go to.
struct Place {
    QString folder;
    // A folder others write to as well (the temporary folder): the files go
    // into a new private folder made inside it, never beside others' files.
    bool shared = false;
};

// In order: "reckonette" in the state folder ($XDG_STATE_HOME, else
// ~/.local/state), in the cache folder ($XDG_CACHE_HOME, else ~/.cache),
// and a new folder in the temporary folder.
QList<Place> places();

// Where the text of each sheet went, in order; nullopt for a sheet no
// place took. The files are new ones, written whole at once with mode 0600;
// a place that fails for a sheet passes it on to the next.
QList<std::optional<QString>> keep(const QList<Library::Doc>& docs, const QList<Place>& places,
                                   const QDateTime& time);

// One line on standard error and in the system log.
void say(const QString& line);

} // namespace Recovery
