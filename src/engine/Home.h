// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

// The data folder: sheets, settings, the rates cache. Worked out once per
// process; code that uses it takes the folder as a parameter so tests can
// point it anywhere.
namespace Home {

// RECKONETTE_HOME when set and not empty, else "reckonette" in the XDG data
// folder. A path, not a URL, whatever the name says: every caller reads
// and writes files under it.
QString url();

// The computation behind url(), for a given environment value and data base
// folder (the folder that would hold "reckonette"); an empty value counts
// as none. Moves an old "Reckonette" beside it once and creates the folder,
// private to the user.
QString resolve(const std::optional<QString>& homeVariable, const QString& dataBase);

// Creates a folder and its missing parents with mode 0700; folders that
// exist keep their permissions. True when the folder exists afterwards.
bool makePrivateFolder(const QString& path);

} // namespace Home
