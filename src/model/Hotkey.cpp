// SPDX-License-Identifier: MIT
#include "model/Hotkey.h"

#include "model/Notifications.h"

#include <QMetaObject>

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

    Hotkey* installed() const { return m_installed; }

private:
    Hotkey* m_installed = nullptr;
    std::optional<Shortcut> m_wanted;
};

SharedHotkey& sharedHotkey()
{
    static SharedHotkey hotkey;
    return hotkey;
}

std::function<void()>& storedAction()
{
    static std::function<void()> stored;
    return stored;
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

Hotkey* Hotkey::installed()
{
    return sharedHotkey().installed();
}

void Hotkey::setAction(std::function<void()> action)
{
    storedAction() = std::move(action);
}

void Hotkey::pressed()
{
    // The notifications object lives on the main thread. The action is read
    // when the queued call runs, so the one set last is the one that runs.
    QMetaObject::invokeMethod(&Notifications::shared(), [] {
        if (const auto& run = storedAction())
            run();
    }, Qt::QueuedConnection);
}
