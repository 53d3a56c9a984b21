// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

// Ending the application in order when the system asks it to (log-out,
// power-off, `kill`), so that the sheet's last moments of typing are
// written like at any quit.
namespace Termination {

// Turns SIGTERM, SIGINT and SIGHUP into an orderly end: on the main
// thread's event loop `beforeQuit` runs (the application saves the sheet
// there), then the event loop ends with the status it gives, so
// QCoreApplication's aboutToQuit is emitted as well. Call from the main
// thread once the application object exists; later calls only replace
// `beforeQuit`. False when the signals could not be routed: they then end
// the process at once.
bool install(std::function<int()> beforeQuit = {});

// Catches those signals from now on, before the application object exists;
// one caught before install() ends the application as above once its event
// loop runs. For the first moments of a start, which can take long.
bool catchEarly();
// True from the moment one of those signals arrives, before the event loop
// has seen it; safe to ask from any thread.
bool caught();

// Gives the signals back their default action, for a start that goes no
// further: one caught in the meantime takes effect now.
void release();

} // namespace Termination
