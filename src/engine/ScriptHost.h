// SPDX-License-Identifier: MIT
#pragma once

#include "engine/JsString.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include <JavaScriptCore/JavaScript.h>

// A JavaScript context of its own running the calculation script, and the
// scripts loaded on top of it, with the natives every such context gets.
// What its scripts throw is logged. Made, used and released on one thread.
class ScriptHost {
public:
    using LogSink = std::function<void(const QString&)>;

    struct Setup {
        QString calcPath = {};         // the calculation script
        QStringList laterPaths = {};   // scripts run after it, in order
        QString logPrefix = {};        // of each exception's log line: "reckonette JS: "
        LogSink log = {};
        // Run once the scripts are read, before the context is made.
        std::function<void()> beforeContext = {};
        // Run with the context made and the natives installed, before any
        // script runs.
        std::function<void(ScriptHost&)> prepare = {};
    };

    // Reads every script (the calculation script as the build lifted it,
    // the others as UTF-8), makes the context, installs the natives and the
    // lifted texts, and runs the scripts in order; an exception is logged
    // and the loading goes on. Nothing when a script cannot be read.
    static std::unique_ptr<ScriptHost> load(Setup setup);

    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    JSGlobalContextRef context() const { return m_context; }

    // Logs one line for a thrown exception: the prefix, then its text, or
    // "?" when it has none.
    void report(JSValueRef exception);
    // Exceptions reported so far.
    int faults() const { return m_faults; }

    // object[key]; null when reading it throws (logged).
    JSValueRef property(JSObjectRef object, const JsString& key);
    // The global `name` when it is an object; null otherwise.
    JSObjectRef globalObject(const char* name);
    // A function call; null when `function` throws (logged).
    JSValueRef call(JSObjectRef function, JSObjectRef self, size_t count, const JSValueRef* args);

    // A value as text: absent when missing, undefined, null, not
    // convertible (logged) or empty.
    std::optional<QString> text(JSValueRef value)
    {
        if (!value || JSValueIsUndefined(m_context, value) || JSValueIsNull(m_context, value))
            return std::nullopt;
        return converted(value);
    }
    JSValueRef string(const QString& text)
    {
        const JsString s(text);
        return JSValueMakeString(m_context, s.get());
    }

    // A file's text as strict UTF-8, a small file's at most; nothing when
    // it can't be read so.
    static std::optional<QString> readUtf8(const QString& path);

private:
    ScriptHost(JSGlobalContextRef context, QString logPrefix, LogSink log);
    void run(JSStringRef source, const QString& path);
    std::optional<QString> converted(JSValueRef value);

    JSGlobalContextRef m_context;
    QString m_logPrefix;
    LogSink m_log;
    int m_faults = 0;
};
