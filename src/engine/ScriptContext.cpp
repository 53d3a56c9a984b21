// SPDX-License-Identifier: MIT
#include "engine/ScriptContext.h"

#include "engine/AskGlue.h"
#include "engine/JsString.h"
#include "engine/NameTable.h"
#include "engine/ScriptHost.h"

#include <QHash>

#include <deque>
#include <exception>
#include <mutex>

#include <JavaScriptCore/JavaScript.h>
#if __has_include(<jsc/jsc.h>)
#include <jsc/jsc.h>
#define RECKONETTE_HAS_JSC_OPTIONS 1
#endif

// The script engine's own full collection, which its public interface only
// asks for; absent from a library that does not export it.
extern "C" JS_EXPORT void JSSynchronousGarbageCollectForDebugging(JSContextRef) __attribute__((weak));

namespace {

struct EnteredWork {
    const std::function<void()>* work;
    bool ran = false;
    std::exception_ptr error;
};

// A native function's body runs with the context entered and locked, so
// every call it makes into the context is a nested one.
JSValueRef runEntered(JSContextRef context, JSObjectRef function, JSObjectRef, size_t, const JSValueRef*, JSValueRef*)
{
    auto* entry = static_cast<EnteredWork*>(JSObjectGetPrivate(function));
    entry->ran = true;
    try {
        (*entry->work)();
    } catch (...) {
        // Nothing may unwind through the script engine.
        entry->error = std::current_exception();
    }
    return JSValueMakeUndefined(context);
}

// Bytes a brief process's script engine allocates before its first garbage
// collection: room for loading the calculation script and answering a sheet
// of a few thousand lines. The engine's default, one megabyte, made every
// terminal answer wait for a collection and its helper threads, and four
// still stopped a 1,000-line sheet for one; a lasting process keeps the
// default, as a sheet's engine would otherwise hold megabytes more for its
// lifetime.
constexpr unsigned briefCollectionBytes = 16 * 1024 * 1024;

// The engine's options only take effect before the process's first context
// exists, and only the library's own API can set them; elsewhere the
// defaults stand.
void configureScriptEngine(ScriptContext::Lifetime lifetime)
{
    static std::once_flag once;
    std::call_once(once, [lifetime] {
#ifdef RECKONETTE_HAS_JSC_OPTIONS
        if (lifetime != ScriptContext::Lifetime::Lasting)
            jsc_options_set_uint("smallHeapSize", briefCollectionBytes);
        // Its compiler threads take processor time from the answers, and
        // their code runs too few times before the process ends to win it
        // back: a 1,000-line sheet answers a fifth sooner without them.
        if (lifetime == ScriptContext::Lifetime::BriefShort)
            jsc_options_set_boolean("useDFGJIT", FALSE);
#else
        (void)lifetime;
#endif
    });
}

} // namespace

struct ScriptContext::Impl {
    // Names of the members the engine reads, made once: a sheet asks
    // thousands of questions on every change.
    struct Keys {
        JsString evaluate{"evaluate"};
        JsString err{"err"};
        JsString detail{"detail"};
        JsString head{"head"};
        JsString echo{"echo"};
        JsString value{"value"};
        JsString varSign{"_varSign"};
        JsString vars{"_vars"};
        JsString ans{"_ans"};
        JsString rates{"_rates"};
        JsString sum{"_sum"};
        JsString reads{"_reads"};
    };

    // A reply kept for its question, with the names it was given under.
    struct Kept {
        NameTable::Fingerprint names;
        Answer reply;
    };
    // Replies kept at most: a sheet's questions many times over.
    static constexpr qsizetype keptLimit = 4096;
    // A question this long, with its reply, counts towards keptLongLimit
    // characters at most: a pasted line of a million characters is a new
    // question at every key typed on it, and the replies to its earlier
    // texts would pile up by megabytes a key. The oldest go first.
    static constexpr qsizetype keptLongFrom = 1000;
    static constexpr qsizetype keptLongLimit = 8 * 1024 * 1024;

    // First, so that every value protected below is let go before it.
    std::unique_ptr<ScriptHost> host;
    JSGlobalContextRef context = nullptr;   // the host's
    const Keys keys;
    JsProtected api;                      // Tallyvane
    JsProtected hasOwn;                   // Object.prototype.hasOwnProperty, taken before the script runs
    JsProtected apply;                    // Reflect.apply, taken before the script runs
    std::optional<AskGlue> glue;          // made for api after some questions
    int askedDirectly = 0;
    bool explaining = true;
    // The last answer, once questions go through the glue: handed over with
    // the next question, or before any other call into the script.
    std::optional<std::optional<QString>> pendingAnswer;
    JsProtected names;                    // the table last handed to _vars
    bool runningSum = false;              // the script has _sum

    // The replies of questions that read neither the last answer nor the
    // clock, for scripts that say what each question read (_reads): such a
    // reply is the same while the sign, the names, the rates and whether
    // answers are explained stay the same. A sheet asks its questions again
    // on every change, and most of them are the same as before.
    JsProtected reads;                    // _reads; null when the script keeps no note
    QHash<QString, Kept> kept;
    std::deque<std::pair<QString, qsizetype>> keptLong;   // long questions kept, oldest first, and their sizes
    qsizetype keptLongSize = 0;
    NameTable namesKept;                  // the script's names table, as we handed it over
    std::optional<QString> sign;          // the sign last handed over

    int faults() const { return host->faults(); }

    void keepLong(const QString& question, const Answer& reply)
    {
        qsizetype size = question.size();
        if (reply) {
            for (const auto* part : {&reply->err, &reply->detail, &reply->head, &reply->echo, &reply->value})
                size += part->has_value() ? (*part)->size() : 0;
        }
        if (size < keptLongFrom)
            return;
        keptLong.emplace_back(question, size);
        keptLongSize += size;
        // The newest stays, however long; a question cleared from `kept`
        // with the rest is only counted until its turn comes.
        while (keptLongSize > keptLongLimit && keptLong.size() > 1) {
            kept.remove(keptLong.front().first);
            keptLongSize -= keptLong.front().second;
            keptLong.pop_front();
        }
    }

    // After `faults` were counted: a fault while the table was handed over
    // leaves the script's view of it unknown, and no kept reply can stand.
    void nameTableChanged(int faultsBefore)
    {
        if (faults() != faultsBefore)
            kept.clear();
    }

    // Whether the question just asked read neither the answer nor the clock.
    bool readNothing()
    {
        JSValueRef result = host->call(reads.get(), api.get(), 0, nullptr);
        return result && JSValueIsNumber(context, result) && JSValueToNumber(context, result, nullptr) == 0;
    }

    // Takes the built-ins that the script must not be able to replace.
    void takeBuiltins(ScriptHost& made)
    {
        JSGlobalContextRef ctx = made.context();
        JsString code("[Object.prototype.hasOwnProperty, Reflect.apply]");
        JSValueRef taken = JSEvaluateScript(ctx, code.get(), nullptr, nullptr, 1, nullptr);
        JSObjectRef list = taken && JSValueIsObject(ctx, taken) ? JSValueToObject(ctx, taken, nullptr) : nullptr;
        JsProtected* into[] = {&hasOwn, &apply};
        for (unsigned i = 0; list && i < std::size(into); ++i) {
            JSValueRef fn = JSObjectGetPropertyAtIndex(ctx, list, i, nullptr);
            if (fn && JSValueIsObject(ctx, fn))
                *into[i] = JsProtected(ctx, JSValueToObject(ctx, fn, nullptr));
        }
    }

    // Calls api[name](args...) with `this` = api. Null when it throws or
    // is not a function.
    JSValueRef call(const JsString& name, size_t count, const JSValueRef* args)
    {
        JSValueRef fnValue = host->property(api.get(), name);
        if (!fnValue || !JSValueIsObject(context, fnValue))
            return nullptr;
        JSObjectRef fn = JSValueToObject(context, fnValue, nullptr);
        if (!fn || !JSObjectIsFunction(context, fn))
            return nullptr;
        return host->call(fn, api.get(), count, args);
    }

    // A field "as text": absent when missing, undefined, null, not
    // convertible or empty.
    std::optional<QString> field(JSObjectRef object, const JsString& name)
    {
        return host->text(host->property(object, name));
    }

    std::optional<Reply> askDirectly(JSValueRef question)
    {
        JSValueRef result = call(keys.evaluate, 1, &question);
        if (!result || !JSValueIsObject(context, result))
            return std::nullopt;
        JSObjectRef object = JSValueToObject(context, result, nullptr);
        if (!object)
            return std::nullopt;
        Reply reply;
        reply.err = field(object, keys.err);
        const bool explained = explaining || reply.err;
        if (explained)
            reply.detail = field(object, keys.detail);
        reply.head = field(object, keys.head);
        if (explained)
            reply.echo = field(object, keys.echo);
        if (!reply.err)
            reply.value = field(object, keys.value);
        return reply;
    }

    void tellAnswer(const std::optional<QString>& value)
    {
        JSValueRef args[] = {value ? host->string(*value) : JSValueMakeNull(context)};
        call(keys.ans, 1, args);
    }

    // Hands a waiting answer over on its own.
    void flushAnswer()
    {
        if (!pendingAnswer)
            return;
        const std::optional<QString> value = *pendingAnswer;
        pendingAnswer.reset();
        tellAnswer(value);
    }

    std::optional<Reply> asked(JSValueRef question)
    {
        if (!glue && askedDirectly <= directQuestions) {
            if (askedDirectly++ < directQuestions)
                return askDirectly(question);
            glue = AskGlue::make(*host, apply.get(), api.get());   // tried once
        }
        if (!glue)
            return askDirectly(question);
        return glue->ask(*host, question, explaining, std::exchange(pendingAnswer, std::nullopt));
    }

    bool hasOwnDefined(JSValueRef object, const QString& key)
    {
        if (!object || !JSValueIsObject(context, object) || !hasOwn)
            return false;
        JSObjectRef target = JSValueToObject(context, object, nullptr);
        if (!target)
            return false;
        JSValueRef args[] = {host->string(key)};
        JSValueRef own = host->call(hasOwn.get(), target, 1, args);
        if (!own || !JSValueToBoolean(context, own))
            return false;
        JSValueRef value = host->property(target, JsString(key));
        return value && !JSValueIsUndefined(context, value);
    }
};

ScriptContext::ScriptContext(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

ScriptContext::~ScriptContext() = default;

QString ScriptContext::missingMessage()
{
    return QStringLiteral("calc.js is missing from the app");
}

QString ScriptContext::notLoadedMessage()
{
    return QStringLiteral("calc.js did not load");
}

ScriptContext::Loaded ScriptContext::load(const QString& path, LogSink log, Lifetime lifetime)
{
    auto impl = std::make_unique<Impl>();
    impl->host = ScriptHost::load({
        .calcPath = path,
        .logPrefix = QStringLiteral("reckonette JS: "),
        .log = std::move(log),
        .beforeContext = [lifetime] { configureScriptEngine(lifetime); },
        // Taken before the script runs, so a script that replaces them cannot
        // make a refused name look accepted, nor change how it is asked.
        .prepare = [&impl](ScriptHost& host) { impl->takeBuiltins(host); },
    });
    if (!impl->host)
        return {nullptr, missingMessage()};
    JSGlobalContextRef ctx = impl->context = impl->host->context();

    // A Tallyvane that is not an object has nothing to call: the script did
    // not load as far as the sheet is concerned.
    JSObjectRef api = impl->host->globalObject("Tallyvane");
    if (!api)
        return {nullptr, notLoadedMessage()};
    impl->api = JsProtected(ctx, api);
    if (JSValueRef sum = impl->host->property(api, impl->keys.sum); sum && JSValueIsObject(ctx, sum))
        impl->runningSum = JSObjectIsFunction(ctx, JSValueToObject(ctx, sum, nullptr));
    if (JSValueRef reads = impl->host->property(api, impl->keys.reads); reads && JSValueIsObject(ctx, reads)) {
        JSObjectRef fn = JSValueToObject(ctx, reads, nullptr);
        if (fn && JSObjectIsFunction(ctx, fn))
            impl->reads = JsProtected(ctx, fn);
    }
    return {std::unique_ptr<ScriptContext>(new ScriptContext(std::move(impl))), QString()};
}

ScriptContext::Answer ScriptContext::evaluate(const QString& text)
{
    if (d->reads) {
        const auto found = d->kept.constFind(text);
        if (found != d->kept.cend() && found->names == d->namesKept.fingerprint())
            return found->reply;
    }
    const int faults = d->faults();
    std::optional<Reply> asked = d->asked(d->host->string(text));
    const Answer reply = asked ? std::make_shared<const Reply>(std::move(*asked)) : nullptr;
    // A fault is logged again each time the question is asked.
    if (d->reads && d->readNothing() && d->faults() == faults) {
        if (d->kept.size() >= Impl::keptLimit)
            d->kept.clear();
        d->kept.insert(text, {d->namesKept.fingerprint(), reply});
        d->keepLong(text, reply);
    }
    return reply;
}

void ScriptContext::setExplaining(bool explaining)
{
    if (explaining != d->explaining)
        d->kept.clear();
    d->explaining = explaining;
}

void ScriptContext::entered(const std::function<void()>& work)
{
    static const JSClassRef runner = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "EnteredWork";
        definition.callAsFunction = runEntered;
        return JSClassCreate(&definition);
    }();
    EnteredWork entry{&work, false, nullptr};
    JSObjectRef function = JSObjectMake(d->context, runner, &entry);
    JSValueRef exception = nullptr;
    JSObjectCallAsFunction(d->context, function, nullptr, 0, nullptr, &exception);
    if (exception)
        d->host->report(exception);
    if (!entry.ran)
        work();
    else if (entry.error)
        std::rethrow_exception(entry.error);
}

void ScriptContext::collectGarbage()
{
    if (JSSynchronousGarbageCollectForDebugging)
        JSSynchronousGarbageCollectForDebugging(d->context);
    else
        JSGarbageCollect(d->context);
}

void ScriptContext::setSign(const QString& sign)
{
    if (d->sign != sign)
        d->kept.clear();
    d->sign = sign;
    d->flushAnswer();
    JSValueRef args[] = {d->host->string(sign)};
    d->call(d->keys.varSign, 1, args);
}

void ScriptContext::setAnswer(const std::optional<QString>& value)
{
    // Once questions go through the quicker way, the answer goes with the
    // next question.
    if (d->glue)
        d->pendingAnswer = value;
    else
        d->tellAnswer(value);
}

void ScriptContext::forgetNames()
{
    d->flushAnswer();
    d->names.reset();
    const int faults = d->faults();
    JSValueRef args[] = {JSValueMakeNull(d->context)};
    d->call(d->keys.vars, 1, args);
    d->namesKept.forget();
    d->nameTableChanged(faults);
}

bool ScriptContext::defineName(const QString& key, const QString& value)
{
    // The same name again with the same value ("rent := 2,400" in every
    // block) leaves the table as it is, and the script's view of it too.
    if (d->reads && d->names) {
        if (d->namesKept.value(key) == value)
            return true;
    }
    d->flushAnswer();
    const int faults = d->faults();
    // One table for the whole evaluation, changed one name at a time, so a
    // sheet with many names does not rebuild it after every naming line.
    if (!d->names)
        d->names = JsProtected(d->context, JSObjectMake(d->context, nullptr, nullptr));
    JsString name(key);
    JSObjectSetProperty(d->context, d->names.get(), name.get(), d->host->string(value), kJSPropertyAttributeNone,
                        nullptr);
    JSValueRef args[] = {d->names.get()};
    if (d->hasOwnDefined(d->call(d->keys.vars, 1, args), key)) {
        d->namesKept.set(key, value);
        d->nameTableChanged(faults);
        return true;
    }
    JSObjectDeleteProperty(d->context, d->names.get(), name.get(), nullptr);
    d->call(d->keys.vars, 1, args);
    d->namesKept.remove(key);
    d->nameTableChanged(faults);
    return false;
}

bool ScriptContext::hasRunningSum() const
{
    return d->runningSum;
}

std::optional<ScriptContext::Reply> ScriptContext::runningSum(const QStringList& added, bool fresh)
{
    d->flushAnswer();
    // Each value goes into the list as soon as it is made: the collector
    // does not see values kept in memory of ours, so a list of them made
    // first could lose its early ones to a collection run by the later.
    JSValueRef exception = nullptr;
    JSObjectRef list = JSObjectMakeArray(d->context, 0, nullptr, &exception);
    for (qsizetype i = 0; list && !exception && i < added.size(); ++i)
        JSObjectSetPropertyAtIndex(d->context, list, unsigned(i), d->host->string(added[i]), &exception);
    if (exception || !list) {
        d->host->report(exception);
        return std::nullopt;
    }
    JSValueRef args[] = {list, JSValueMakeBoolean(d->context, fresh)};
    JSValueRef result = d->call(d->keys.sum, 2, args);
    if (!result)
        return std::nullopt;
    Reply reply;
    if (JSValueIsString(d->context, result)) {
        reply.head = d->host->text(result);
    } else if (JSValueIsObject(d->context, result)) {
        JSObjectRef object = JSValueToObject(d->context, result, nullptr);
        if (object) {
            reply.head = d->field(object, d->keys.head);
            reply.value = d->field(object, d->keys.value);
        }
    }
    if (!reply.head)
        return std::nullopt;
    return reply;
}

void ScriptContext::applyRates(const QString& json)
{
    d->kept.clear();
    d->flushAnswer();
    JSValueRef parsed = nullptr;
    if (JSObjectRef jsonObject = d->host->globalObject("JSON")) {
        JSValueRef parse = d->host->property(jsonObject, JsString("parse"));
        if (parse && JSValueIsObject(d->context, parse)) {
            JSObjectRef fn = JSValueToObject(d->context, parse, nullptr);
            if (fn && JSObjectIsFunction(d->context, fn)) {
                JSValueRef args[] = {d->host->string(json)};
                parsed = d->host->call(fn, jsonObject, 1, args);
            }
        }
    }
    JSValueRef args[] = {parsed ? parsed : JSValueMakeNull(d->context)};
    d->call(d->keys.rates, 1, args);
}
