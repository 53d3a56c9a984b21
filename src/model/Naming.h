// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Syntax.h"
#include "model/Preferences.h"

// The naming sign between the settings page's menu and the rest of the
// application: the menu reads and writes the stored sign through `choice`,
// and a new sign is announced so that sheets re-evaluate and re-colour.
namespace Naming {

// A two-way binding of the stored naming sign. Writing the sign that is
// already set still saves and announces.
class Choice {
public:
    explicit Choice(Preferences& preferences) : m_preferences(preferences) {}
    Syntax::Sign value() const { return m_preferences.nameSign(); }
    void setValue(Syntax::Sign sign) const { m_preferences.setNameSign(sign); }

private:
    Preferences& m_preferences;
};

inline Choice choice(Preferences& preferences = Preferences::shared())
{
    return Choice(preferences);
}

// Posts "ReckonetteNamingChanged" on the next turn of the main thread's
// event loop, behind the settings change that caused it.
void changed();

} // namespace Naming
