// SPDX-License-Identifier: MIT
#include "model/Hotkey.h"

namespace {

// Remembers what the settings asked for and passes it on to the installed
// hot key, if any.
class SharedHotkey final : public Hotkey {
public:
    bool registerShortcut(const std::optional<Shortcut>& shortcut) override
    {
        m_wanted = shortcut;
        return m_installed ? m_installed->registerShortcut(shortcut) : !shortcut;
    }

    void install(Hotkey* hotkey)
    {
        m_installed = hotkey;
        if (m_installed && m_wanted)
            m_installed->registerShortcut(m_wanted);
    }

private:
    Hotkey* m_installed = nullptr;
    std::optional<Shortcut> m_wanted;
};

SharedHotkey& sharedHotkey()
{
    static SharedHotkey hotkey;
    return hotkey;
}

} // namespace

Hotkey& Hotkey::shared()
{
    return sharedHotkey();
}

void Hotkey::install(Hotkey* hotkey)
{
    sharedHotkey().install(hotkey);
}
