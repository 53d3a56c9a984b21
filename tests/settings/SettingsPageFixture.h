// SPDX-License-Identifier: MIT
#pragma once

#include "model/Appearance.h"
#include "model/Defaults.h"
#include "model/Preferences.h"
#include "settings/CommandLineTool.h"
#include "settings/SettingsView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// A settings page over settings of its own in a temporary folder, and an
// installer whose link lies there too and whose privileged runs only count.
class SettingsPageFixture : public ::testing::Test {
protected:
    SettingsPageFixture()
        : m_defaults(m_dir.filePath(QStringLiteral("defaults.ini"))), m_prefs(m_dir.path(), m_defaults)
    {
    }
    ~SettingsPageFixture() override
    {
        m_view.reset();
        // What the settings queued for the appearance lands now, then the
        // desktop's own look comes back.
        QCoreApplication::sendPostedEvents();
        Appearance::shared().setForced(std::nullopt);
        Appearance::shared().setPortalScheme(std::nullopt);
    }

    SettingsView& view()
    {
        if (!m_view)
            m_view = std::make_unique<SettingsView>(m_prefs, tool());
        return *m_view;
    }
    CommandLineTool& tool()
    {
        if (!m_tool) {
            CommandLineTool::Setup setup;
            setup.link = m_dir.filePath(QStringLiteral("bin/calc"));
            setup.script = QStringLiteral("/opt/reckonette/share/reckonette/calc");
            setup.run = [this](const QStringList& command) {
                m_runs.append(command);
                if (m_act)
                    m_act(command);
                return m_outcome;
            };
            m_tool = std::make_unique<CommandLineTool>(setup);
        }
        return *m_tool;
    }
    // The desktop's light or dark, with nothing forcing the application's.
    void desktopIs(Appearance::Scheme scheme)
    {
        QCoreApplication::sendPostedEvents();
        Appearance::shared().setForced(std::nullopt);
        Appearance::shared().setPortalScheme(scheme);
    }
    QByteArray settingsFile() const
    {
        QFile file(m_prefs.filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static Theme theme(const QString& name, bool dark)
    {
        Theme t = Theme::builtIn().at(dark ? 4 : 0);
        t.name = name;
        t.isDark = dark;
        return t;
    }

    QTemporaryDir m_dir;
    Defaults m_defaults;
    Preferences m_prefs;
    std::unique_ptr<CommandLineTool> m_tool;
    std::unique_ptr<SettingsView> m_view;
    QList<QStringList> m_runs;
    CommandLineTool::Outcome m_outcome{true, 0, QString()};
    // What a privileged run does, as root would.
    std::function<void(const QStringList&)> m_act;
};
