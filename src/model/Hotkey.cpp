// SPDX-License-Identifier: MIT
#include "model/Hotkey.h"

#include <atomic>

namespace {

class NoHotkey final : public Hotkey {
public:
    bool registerShortcut(const std::optional<Shortcut>& shortcut) override { return !shortcut; }
};

NoHotkey noHotkey;
std::atomic<Hotkey*> installed = nullptr;

} // namespace

Hotkey& Hotkey::shared()
{
    Hotkey* hotkey = installed.load();
    return hotkey ? *hotkey : noHotkey;
}

void Hotkey::install(Hotkey* hotkey)
{
    installed.store(hotkey);
}
