// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPalette>

#include <optional>

// Whether the application looks light or dark: forced by the settings' mode
// or by RECKONETTE_APPEARANCE, otherwise the desktop's choice. The desktop is
// asked through its settings portal where there is one (the answer arrives
// later and follows changes); until it answers, or without one, the
// application palette decides.
class Appearance : public QObject {
    Q_OBJECT
public:
    enum class Scheme { Light, Dark };

    // Lives on the main thread; created on first use.
    static Appearance& shared();

    // None follows the desktop. The settings and the environment share this
    // one choice: whichever sets it last wins.
    void setForced(std::optional<Scheme> scheme);
    std::optional<Scheme> forced() const { return m_forced; }

    Scheme effective() const { return m_forced.value_or(system()); }
    bool isDark() const { return effective() == Scheme::Dark; }
    // The desktop's choice: the portal's answer, else that of the palette
    // the application had when first asked (the windows wear the theme's
    // palette afterwards, which must not read back as the desktop's).
    Scheme system() const;

    // RECKONETTE_APPEARANCE exactly "dark" or "light"; anything else is none.
    static std::optional<Scheme> fromEnvironment();
    // The portal's colour-scheme value: 1 prefers dark, 2 prefers light,
    // anything else states no preference.
    static std::optional<Scheme> fromPortal(uint value);
    // Dark when the window background is darker than its text.
    static Scheme fromPalette(const QPalette& palette);

    // Records the portal's answer; also the hook for its change signal.
    void setPortalScheme(std::optional<Scheme> scheme);
    // Asks the desktop's settings portal, as the first use does; a test
    // asks a stand-in portal of its own again.
    void askPortal();

    // True while the desktop's first answer is on its way: a window shown
    // now may have to change from light to dark at once.
    bool awaitingDesktop() const { return m_awaiting; }

signals:
    // The effective scheme changed.
    void changed();
    // The desktop's first answer came, or its question failed.
    void desktopAnswered();

private:
    Appearance();

    std::optional<Scheme> m_forced;
    std::optional<Scheme> m_portal;
    mutable std::optional<Scheme> m_desktop;
    bool m_awaiting = false;
    bool m_listening = false;   // to the portal's change signal
};
