// SPDX-License-Identifier: MIT
#include "engine/ScriptHost.h"

#include "engine/DataFile.h"
#include "engine/ScriptNatives.h"
#include "engine/ScriptTexts.h"

#include <QStringDecoder>
#include <QUrl>

#include <utility>


// Reads the scripts into memory, builds a JavaScript context, runs them in it, and then lets
// callers reach globals, properties and functions there. Reading comes first, so a script that
// can't be read ends load before a hook has run or a context exists. Exceptions from run,
// property, call and converted go to report, which counts them, so a script that throws still
// yields a host and faults() tells of it.
std::unique_ptr<ScriptHost> ScriptHost::load(Setup setup)
{
    // Read before the script engine starts its threads, so that our
    // buffers are let go first: every thread would be interrupted to forget
    // the freed pages.
    std::optional<ScriptTexts::Lifted> calc = ScriptTexts::read(setup.calcPath);
    if (!calc)
        return nullptr;
    QStringList later;
    for (const QString& path : std::as_const(setup.laterPaths)) {
        auto text = readUtf8(path);
        if (!text)
            return nullptr;
        later.append(std::move(*text));
    }
    if (setup.beforeContext)
        setup.beforeContext();
    // The script engine's own copy, so that ours goes before its threads start.
    const JsString calcText(QString::fromUtf8(calc->source));
    // Only the source goes; the rest of calc is still needed for the texts installed below.
    calc->source = QByteArray();

    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<ScriptHost> host(
        new ScriptHost(JSGlobalContextCreate(nullptr), std::move(setup.logPrefix), std::move(setup.log)));
    ScriptNatives::install(host->m_context);
    if (setup.prepare)
        setup.prepare(*host);
    // The script's big texts stay out of what the script engine reads now.
    if (calc->hasTexts())
        ScriptTexts::install(host->m_context, std::move(*calc));
    host->run(calcText.get(), setup.calcPath);
    // The indexes match because an unreadable file ends load above instead of being skipped.
    for (qsizetype i = 0; i < later.size(); ++i)
        host->run(JsString(later[i]).get(), setup.laterPaths[i]);
    return host;
}

ScriptHost::ScriptHost(JSGlobalContextRef context, QString logPrefix, LogSink log)
    : m_context(context), m_logPrefix(std::move(logPrefix)), m_log(std::move(log))
{
}

ScriptHost::~ScriptHost()
{
    // Gives back the reference that JSGlobalContextCreate returned to load.
    JSGlobalContextRelease(m_context);
}

void ScriptHost::run(JSStringRef source, const QString& path)
{
    const JsString location(QUrl::fromLocalFile(path).toString());
    JSValueRef exception = nullptr;
    // The null object makes the global object `this`. The script's value is dropped: what counts
    // is what it leaves in the context.
    JSEvaluateScript(m_context, source, nullptr, location.get(), 1, &exception);
    if (exception)
        report(exception);
}

void ScriptHost::report(JSValueRef exception)
{
    // Counted even when no log sink is set.
    ++m_faults;
    QString text = QStringLiteral("?");
    if (exception) {
        // Converting a thrown object may run its own toString, which can throw too; that second
        // exception is dropped and the text stays "?".
        JSValueRef ignored = nullptr;
        if (JSStringRef s = JSValueToStringCopy(m_context, exception, &ignored)) {
            text = toQString(s);
            JSStringRelease(s);
        }
    }
    if (m_log)
        m_log(m_logPrefix + text);
}

JSValueRef ScriptHost::property(JSObjectRef object, const JsString& key)
{
    JSValueRef exception = nullptr;
    JSValueRef value = JSObjectGetProperty(m_context, object, key.get(), &exception);
    // A missing key is no exception: it yields the undefined value, not a null pointer.
    if (exception) {
        report(exception);
        return nullptr;
    }
    return value;
}

JSObjectRef ScriptHost::globalObject(const char* name)
{
    JSValueRef value = property(JSContextGetGlobalObject(m_context), JsString(name));
    // Top-level let and const names are not properties of the global object, so only var, function
    // or explicitly set globals are found.
    if (!value || !JSValueIsObject(m_context, value))
        return nullptr;
    return JSValueToObject(m_context, value, nullptr);
}

JSValueRef ScriptHost::call(JSObjectRef function, JSObjectRef self, size_t count, const JSValueRef* args)
{
    JSValueRef exception = nullptr;
    JSValueRef result = JSObjectCallAsFunction(m_context, function, self, count, args, &exception);
    if (exception) {
        report(exception);
        return nullptr;
    }
    return result;
}

// text() rules out undefined and null first, which would otherwise become the words "undefined"
// and "null". The number 0 gives "0".
std::optional<QString> ScriptHost::converted(JSValueRef value)
{
    JSValueRef exception = nullptr;
    JSStringRef s = JSValueToStringCopy(m_context, value, &exception);
    if (exception)
        report(exception);
    if (!s)
        return std::nullopt;
    QString converted = toQString(s);
    JSStringRelease(s);
    if (converted.isEmpty())
        return std::nullopt;
    return converted;
}

std::optional<QString> ScriptHost::readUtf8(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const DataFile::Contents contents = DataFile::read(path, DataFile::smallLimit);
    if (!contents.isRead())
        return std::nullopt;
    // Stateless makes a sequence cut off at the end an error instead of being held for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(contents.bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
