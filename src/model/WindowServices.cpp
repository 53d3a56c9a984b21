// SPDX-License-Identifier: MIT
#include "model/WindowServices.h"

#include "model/Notifications.h"

#include <QMetaObject>

namespace {

std::function<void()>& onTopHandler()
{
    static std::function<void()> handler;
    return handler;
}

std::function<void()>& redrawHandler()
{
    static std::function<void()> handler;
    return handler;
}

} // namespace

namespace OnTop {

void apply()
{
    // The notifications object lives on the main thread, so the call joins
    // the same queue, in order, as the notifications posted around it.
    QMetaObject::invokeMethod(&Notifications::shared(), [] {
        if (const auto& handler = onTopHandler())
            handler();
    }, Qt::QueuedConnection);
}

void setHandler(std::function<void()> handler)
{
    onTopHandler() = std::move(handler);
    if (const auto& installed = onTopHandler())
        installed();
}

} // namespace OnTop

namespace WindowRedraw {

void all()
{
    if (const auto& handler = redrawHandler())
        handler();
}

void setHandler(std::function<void()> handler)
{
    redrawHandler() = std::move(handler);
    if (const auto& installed = redrawHandler())
        installed();
}

} // namespace WindowRedraw
