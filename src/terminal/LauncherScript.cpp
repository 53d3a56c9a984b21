// SPDX-License-Identifier: MIT
#include "terminal/LauncherScript.h"

#include "engine/AtomicFile.h"
#include "engine/Home.h"
#include "engine/JsString.h"
#include "engine/ScriptHost.h"
#include "terminal/Log.h"

#include <QDir>

#include <JavaScriptCore/JavaScript.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

namespace {

// Converts nothing: the number 12 gives nothing, the string "12" gives its text. A null value
// counts as no string too, so the result of a script call can be passed in unchecked.
std::optional<QString> stringValue(JSContextRef context, JSValueRef value)
{
    if (!value || !JSValueIsString(context, value))
        return std::nullopt;
    // JavaScriptCore hands over a copy that the caller owns, so it has to be released once its
    // text is taken.
    JSStringRef s = JSValueToStringCopy(context, value, nullptr);
    if (!s)
        return std::nullopt;
    QString text = toQString(s);
    JSStringRelease(s);
    return text;
}

// Absent text becomes JavaScript's null, which a script can tell apart from an empty string.
JSValueRef stringOrNull(JSContextRef context, const std::optional<QString>& text)
{
    if (!text)
        return JSValueMakeNull(context);
    JsString s(*text);
    return JSValueMakeString(context, s.get());
}

// An address as the script wrote it; nothing when it is not a valid URL.
std::optional<QUrl> address(JSContextRef context, JSValueRef value)
{
    const auto text = stringValue(context, value);
    if (!text || text->isEmpty())
        return std::nullopt;
    // Strict mode refuses a malformed address where the default mode would repair it, such as a
    // percent sign with no hex digits after it. A relative address still passes here; the scheme
    // checks turn it away later.
    QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

enum class HostCall { Read, Write, Fetch, Open };

// Also sets the size of Impl's bindings. A further host function needs an enumerator, an entry
// here and a case in callHost.
constexpr std::array<std::pair<HostCall, const char*>, 4> hostCalls{{
    {HostCall::Read, "read"},
    {HostCall::Write, "write"},
    {HostCall::Fetch, "fetch"},
    {HostCall::Open, "open"},
}};

// Declared ahead because installHost needs its address, while its body needs the complete Impl.
JSValueRef callHost(JSContextRef, JSObjectRef function, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);

} // namespace

// Has to be owned by a shared_ptr, as load() makes it, because fetch() takes a weak reference to
// itself. Calls from a script arrive through callHost and a Binding; fetch replies come back
// through callBack().
struct LauncherScript::Impl : std::enable_shared_from_this<LauncherScript::Impl> {
    // The private data of one function object, by which a single C callback serves all of `host`.
    // Script objects keep its address, so neither it nor the Impl around it may move.
    struct Binding {
        Impl* impl;
        HostCall call;
    };

    Host host;
    // First, so that every value protected below is let go before it.
    std::unique_ptr<ScriptHost> script;
    // Set by the prepare callback while ScriptHost::load is still running, since installHost()
    // needs it before that call returns.
    JSGlobalContextRef context = nullptr;       // the script's
    // Looked up once, after loading; a script that assigns a new `handle` later does not change
    // what is called.
    JsProtected handler;
    std::vector<JsProtected> pending;           // fetch callbacks, until called
    bool writeFailed = false;                   // the log has said so since the last write that worked
    std::array<Binding, hostCalls.size()> bindings{};

    void installHost()
    {
        // Made on the first call and kept for the life of the process; a class belongs to no
        // context, so later ones share it.
        static const JSClassRef functionClass = [] {
            JSClassDefinition definition = kJSClassDefinitionEmpty;
            definition.className = "HostFunction";
            definition.callAsFunction = callHost;
            return JSClassCreate(&definition);
        }();
        JSObjectRef object = JSObjectMake(context, nullptr, nullptr);
        for (std::size_t i = 0; i < hostCalls.size(); ++i) {
            bindings[i] = {this, hostCalls[i].first};
            JsString name(hostCalls[i].second);
            JSObjectSetProperty(context, object, name.get(), JSObjectMake(context, functionClass, &bindings[i]),
                                kJSPropertyAttributeNone, nullptr);
        }
        JsString name("host");
        JSObjectSetProperty(context, JSContextGetGlobalObject(context), name.get(), object,
                            kJSPropertyAttributeNone, nullptr);
    }

    // The name has to be checked before joining: QDir::filePath returns an absolute path
    // unchanged, and ".." would lead out of the folder.
    std::optional<QString> pathOf(const std::optional<QString>& name) const
    {
        if (!name || !isPlainName(*name))
            return std::nullopt;
        return QDir(host.folder).filePath(*name);
    }

    // A missing argument, a refused name and a file that gives no text all look the same to the
    // script: null.
    JSValueRef read(size_t count, const JSValueRef args[])
    {
        const auto path = pathOf(count > 0 ? stringValue(context, args[0]) : std::nullopt);
        return stringOrNull(context, path ? ScriptHost::readUtf8(*path) : std::nullopt);
    }

    void write(size_t count, const JSValueRef args[])
    {
        const auto path = pathOf(count > 0 ? stringValue(context, args[0]) : std::nullopt);
        const auto text = count > 1 ? stringValue(context, args[1]) : std::nullopt;
        if (!path || !text)
            return;
        // When the folder cannot be made, the file is not tried, and errno is taken before another
        // call can change it.
        const AtomicFile::Outcome written = Home::makePrivateFolder(host.folder)
            ? AtomicFile::write(*path, text->toUtf8())
            : AtomicFile::Outcome::failed(errno);
        // Once: the script may write on every request.
        if (!written && !writeFailed)
            qCWarning(lcTerminal, "reckonette: could not write %s: %s",
                      qUtf8Printable(QDir::toNativeSeparators(*path)), qUtf8Printable(written.reason));
        // Failures are logged once per run of them: fail, fail, success, fail logs the first and
        // the last.
        writeFailed = !written;
    }

    // With unusable arguments the callback is never called. An address that is valid but not
    // fetchable, such as an ftp one, still gets its callback with null, posted so that it does not
    // run inside this call.
    void fetch(size_t count, const JSValueRef args[])
    {
        const auto url = count > 0 ? address(context, args[0]) : std::nullopt;
        if (!url || count < 2 || !JSValueIsObject(context, args[1]))
            return;
        JSObjectRef callback = JSValueToObject(context, args[1], nullptr);
        if (!callback || !JSObjectIsFunction(context, callback))
            return;
        // The closure below holds only a bare pointer, which the garbage collector does not see;
        // this entry keeps the function alive until the reply.
        pending.emplace_back(context, callback);
        // The context may be dropped before the reply comes; the reply is
        // then dropped too.
        std::weak_ptr<Impl> self = weak_from_this();
        auto done = [self, callback](std::optional<QString> text) {
            if (auto impl = self.lock())
                impl->callBack(callback, text);
        };
        if (isFetchable(*url) && host.fetch)
            host.fetch(*url, std::move(done));
        else if (host.post)
            host.post([done = std::move(done)] { done(std::nullopt); });
    }

    void callBack(JSObjectRef callback, const std::optional<QString>& text)
    {
        // Each fetch adds its own entry, so a function passed to two fetches is found, and called,
        // twice.
        const auto it = std::find_if(pending.begin(), pending.end(),
                                     [&](const JsProtected& p) { return p.get() == callback; });
        if (it == pending.end())
            return;
        // Kept until the call returns.
        const JsProtected called = std::move(*it);
        // Erased before the call, because the callback may fetch again and grow the list, which
        // would invalidate the iterator.
        pending.erase(it);
        JSValueRef args[] = {stringOrNull(context, text)};
        script->call(callback, nullptr, 1, args);
    }

    void open(size_t count, const JSValueRef args[])
    {
        const auto url = count > 0 ? address(context, args[0]) : std::nullopt;
        if (url && isOpenable(*url) && host.open)
            host.open(*url);
    }
};

namespace {

// Only `read` hands a value back; the others give undefined. The exception slot stays untouched,
// so bad arguments never show up in the script as a thrown error.
JSValueRef callHost(JSContextRef context, JSObjectRef function, JSObjectRef, size_t count, const JSValueRef args[],
                    JSValueRef*)
{
    const auto* binding = static_cast<const LauncherScript::Impl::Binding*>(JSObjectGetPrivate(function));
    if (!binding)
        return JSValueMakeUndefined(context);
    switch (binding->call) {
    case HostCall::Read:
        return binding->impl->read(count, args);
    case HostCall::Write:
        binding->impl->write(count, args);
        break;
    case HostCall::Fetch:
        binding->impl->fetch(count, args);
        break;
    case HostCall::Open:
        binding->impl->open(count, args);
        break;
    }
    return JSValueMakeUndefined(context);
}

} // namespace

LauncherScript::LauncherScript(std::shared_ptr<Impl> impl) : d(std::move(impl)) {}

LauncherScript::~LauncherScript() = default;

std::unique_ptr<LauncherScript> LauncherScript::load(const QString& calcPath, const QString& launcherPath, Host host)
{
    auto impl = std::make_shared<Impl>();
    // Moved in first, since the log function given to the script host below is copied from it.
    impl->host = std::move(host);
    impl->script = ScriptHost::load({
        .calcPath = calcPath,
        .laterPaths = {launcherPath},
        .logPrefix = QStringLiteral("reckonette alfred JS: "),
        .log = impl->host.log,
        .prepare = [&impl](ScriptHost& script) {
            impl->context = script.context();
            impl->installHost();
        },
    });
    if (!impl->script)
        return nullptr;
    // Asked for only now, when both scripts have run and had their chance to define it.
    JSObjectRef handler = impl->script->globalObject("handle");
    if (!handler)
        return nullptr;
    impl->handler = JsProtected(impl->context, handler);
    return std::unique_ptr<LauncherScript>(new LauncherScript(std::move(impl)));
}

std::optional<QString> LauncherScript::handle(const QString& line)
{
    // Loading accepts any object as `handle`, so `handle = {}` gets this far and is refused, and
    // logged, on each request.
    if (!JSObjectIsFunction(d->context, d->handler.get())) {
        if (d->host.log)
            d->host.log(QStringLiteral("reckonette alfred JS: TypeError: handle is not a function"));
        return std::nullopt;
    }
    JSValueRef args[] = {stringOrNull(d->context, line)};
    return stringValue(d->context, d->script->call(d->handler.get(), nullptr, 1, args));
}

// "." and ".." name folders, a slash would make a path, and a null character would end the name
// early in the system's file calls. Names such as ".state" or "a..b" pass.
bool LauncherScript::isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/')
        && !name.contains(QChar(0));
}

// Goes by the scheme alone; a relative address has none and is refused.
bool LauncherScript::isFetchable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool LauncherScript::isOpenable(const QUrl& url)
{
    return isFetchable(url) || url.scheme().toLower() == QLatin1String("mailto");
}
