// SPDX-License-Identifier: MIT
#include "app/WindowHandlers.h"

#include "app/SettingsWindow.h"
#include "app/SheetOpener.h"
#include "model/Appearance.h"
#include "model/Notifications.h"
#include "model/Preferences.h"
#include "model/Theme.h"
#include "model/WindowServices.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace WindowHandlers {

void applyOnTop(bool onTop)
{
    for (QWidget* w : {SheetOpener::window(), SettingsWindow::window()}) {
        if (!w)
            continue;
        // QWidget::setWindowFlag would make a new native window at once, in
        // front of the user; the native window's own flag changes the level
        // of the window on the screen in place. The widget keeps the flag
        // too, for the native window it makes when it is shown after a
        // close (which ends the old one).
        const Qt::WindowFlags flags = w->windowFlags();
        w->overrideWindowFlags(onTop ? flags | Qt::WindowStaysOnTopHint : flags & ~Qt::WindowStaysOnTopHint);
        if (w->windowHandle())
            w->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, onTop);
    }
}

QPalette palette(const Theme& theme)
{
    const QColor paper = Theme::fromHex(theme.base);
    const QColor ink = Theme::fromHex(theme.text);
    const QColor band = Theme::fromHex(theme.band);
    const QColor rule = Theme::fromHex(theme.rule);
    const QColor faint = Theme::fromHex(theme.faint);
    const QColor accent = Theme::fromHex(theme.answer);

    QPalette p;
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
        p.setColor(role, paper);
    p.setColor(QPalette::AlternateBase, band);
    p.setColor(QPalette::Button, band);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        p.setColor(role, ink);
    p.setColor(QPalette::ToolTipBase, band);
    p.setColor(QPalette::PlaceholderText, faint);
    p.setColor(QPalette::Highlight, rule);
    p.setColor(QPalette::HighlightedText, ink);
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::BrightText, accent);
    for (const QPalette::ColorRole role : {QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark})
        p.setColor(role, rule);
    p.setColor(QPalette::Shadow, theme.isDark ? paper.darker(150) : rule.darker(130));
    p.setColor(QPalette::Disabled, QPalette::WindowText, faint);
    p.setColor(QPalette::Disabled, QPalette::Text, faint);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, faint);
    return p;
}

void install(Preferences& preferences)
{
    OnTop::setHandler([&preferences] { applyOnTop(preferences.onTop()); });
    WindowRedraw::setHandler([] {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->update();
    });

    const auto wear = [&preferences] {
        QApplication::setPalette(palette(preferences.theme(Appearance::shared().isDark())));
    };
    wear();
    QObject::connect(&Appearance::shared(), &Appearance::changed, &preferences, wear);
    QObject::connect(&Notifications::shared(), &Notifications::themeChanged, &preferences, wear);
}

} // namespace WindowHandlers
