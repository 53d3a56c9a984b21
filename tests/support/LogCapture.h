// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <mutex>

// The log lines written while one lives, from any thread, in place of the
// handler before it; that handler is back once it goes. One at a time.
class LogCapture {
public:
    struct Line {
        QtMsgType type;
        QByteArray category;
        QString text;
    };

    LogCapture()
    {
        {
            std::lock_guard lock(mutex());
            captured().clear();
        }
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static QList<Line> lines()
    {
        std::lock_guard lock(mutex());
        return captured();
    }

    // The texts of one category's lines.
    static QStringList texts(const char* category)
    {
        QStringList found;
        for (const Line& line : lines())
            if (line.category == category)
                found.append(line.text);
        return found;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        std::lock_guard lock(mutex());
        captured().append({type, QByteArray(context.category), text});
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static QList<Line>& captured()
    {
        static QList<Line> lines;
        return lines;
    }

    QtMessageHandler m_previous = nullptr;
};
