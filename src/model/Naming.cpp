// SPDX-License-Identifier: MIT
#include "model/Naming.h"

#include "model/Notifications.h"

namespace Naming {

void changed()
{
    Notifications::shared().post(Notifications::Name::NamingChanged);
}

} // namespace Naming
