// SPDX-License-Identifier: MIT
#include "engine/ScriptContext.h"

#include "engine/JsString.h"
#include "engine/NameTable.h"
#include "engine/ScriptNatives.h"
#include "engine/ScriptTexts.h"

#include <QHash>
#include <QUrl>

#include <exception>
#include <mutex>

#include <JavaScriptCore/JavaScript.h>
#if __has_include(<jsc/jsc.h>)
#include <jsc/jsc.h>
#define RECKONETTE_HAS_JSC_OPTIONS 1
#endif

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

// How a sheet's questions are asked once it has asked a few: through the
// engine's interface, finding evaluate, checking it, calling it and reading
// each field of its reply is a dozen calls that each lock the engine and
// look their key up again, a tenth of the cost of a simple question. Here it
// is one call, which first hands over the last answer when one waits. A
// reply whose fields are all text or nothing comes back as one text: the
// five lengths, two characters each, then the five fields (err, detail,
// head, echo, value); an answer when its explanation is not wanted, as its
// head alone, or its head, a line feed and its value (a head holds no line
// feed, or the reply goes as a list); any other reply as the list of its
// five fields' values, made text by the engine as before. When
// handing over the last answer throws, the call gives false and
// ask.failure() the exception. Made only after some questions: compiling it
// costs more than a few questions save.
constexpr char askSource[] = R"js(
(function (apply, api) {
  "use strict";
  var failure = null;
  function isText(v) { return v === undefined || v === null || typeof v === "string"; }
  function text(v) { return typeof v === "string" ? v : ""; }
  function ask(q, explained, answering, answer) {
    if (answering) {
      var g = api._ans;
      if (typeof g === "function") {
        try {
          apply(g, api, [answer]);
        } catch (x) {
          failure = x;
          return false;
        }
      }
    }
    var f = api.evaluate;
    if (typeof f !== "function") return null;
    var r = apply(f, api, [q]);
    if (r === null || (typeof r !== "object" && typeof r !== "function")) return null;
    var e = r.err, h, v;
    if (!explained && e == null) {
      h = r.head;
      v = r.value;
      if (typeof h === "string" && h.indexOf("\n") < 0) {
        if (v == null) return h;
        if (typeof v === "string") return h + "\n" + v;
      }
      return [e, undefined, h, undefined, v];
    }
    var d = r.detail, c = r.echo;
    h = r.head;
    v = e == null ? r.value : undefined;
    if (!explained || !(isText(e) && isText(d) && isText(h) && isText(c) && isText(v))) return [e, d, h, c, v];
    e = text(e); d = text(d); h = text(h); c = text(c); v = text(v);
    return String.fromCharCode(e.length >>> 16, e.length & 0xffff, d.length >>> 16, d.length & 0xffff,
      h.length >>> 16, h.length & 0xffff, c.length >>> 16, c.length & 0xffff, v.length >>> 16, v.length & 0xffff) +
      e + d + h + c + v;
  }
  ask.failure = function () {
    var x = failure;
    failure = null;
    return x;
  };
  return ask;
})
)js";

// The reply packed by askSource; nothing when the text is no such packing.
std::optional<ScriptContext::Reply> unpacked(const JSChar* chars, size_t size)
{
    constexpr size_t fields = 5;
    if (size < 2 * fields)
        return std::nullopt;
    ScriptContext::Reply reply;
    std::optional<QString>* into[] = {&reply.err, &reply.detail, &reply.head, &reply.echo, &reply.value};
    size_t at = 2 * fields;
    for (size_t i = 0; i < fields; ++i) {
        const size_t length = (size_t(chars[2 * i]) << 16) | chars[2 * i + 1];
        if (length > size - at)
            return std::nullopt;
        if (length > 0)
            *into[i] = QString(reinterpret_cast<const QChar*>(chars + at), qsizetype(length));
        at += length;
    }
    if (at != size)
        return std::nullopt;
    return reply;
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

    const Keys keys;
    JSGlobalContextRef context = nullptr;
    JSObjectRef api = nullptr;            // Tallyvane, protected
    JSObjectRef hasOwn = nullptr;         // Object.prototype.hasOwnProperty, taken before the script runs
    JSObjectRef apply = nullptr;          // Reflect.apply, taken before the script runs
    JSObjectRef ask = nullptr;            // askSource made for api, once made; protected
    int askedDirectly = 0;
    bool explaining = true;
    // The last answer, once questions go through `ask`: handed over with
    // the next question, or before any other call into the script.
    std::optional<std::optional<QString>> pendingAnswer;
    JSObjectRef names = nullptr;          // the table last handed to _vars, protected
    bool runningSum = false;              // the script has _sum
    LogSink log;
    int faults = 0;                       // exceptions reported so far

    // The replies of questions that read neither the last answer nor the
    // clock, for scripts that say what each question read (_reads): such a
    // reply is the same while the sign, the names, the rates and whether
    // answers are explained stay the same. A sheet asks its questions again
    // on every change, and most of them are the same as before.
    JSObjectRef reads = nullptr;          // _reads, protected; null when the script keeps no note
    QHash<QString, Kept> kept;
    NameTable namesKept;                  // the script's names table, as we handed it over
    std::optional<QString> sign;          // the sign last handed over

    // After `faults` were counted: a fault while the table was handed over
    // leaves the script's view of it unknown, and no kept reply can stand.
    void nameTableChanged(int faultsBefore)
    {
        if (faults != faultsBefore)
            kept.clear();
    }

    // Whether the question just asked read neither the answer nor the clock.
    bool readNothing()
    {
        JSValueRef exception = nullptr;
        JSValueRef result = JSObjectCallAsFunction(context, reads, api, 0, nullptr, &exception);
        if (exception) {
            report(exception);
            return false;
        }
        return result && JSValueIsNumber(context, result) && JSValueToNumber(context, result, nullptr) == 0;
    }

    ~Impl()
    {
        if (!context)
            return;
        for (JSObjectRef object : {api, hasOwn, apply, ask, names, reads}) {
            if (object)
                JSValueUnprotect(context, object);
        }
        JSGlobalContextRelease(context);
    }

    void report(JSValueRef exception)
    {
        ++faults;
        QString text = QStringLiteral("?");
        if (exception) {
            JSValueRef ignored = nullptr;
            if (JSStringRef s = JSValueToStringCopy(context, exception, &ignored)) {
                text = toQString(s);
                JSStringRelease(s);
            }
        }
        if (log)
            log(QStringLiteral("reckonette JS: ") + text);
    }

    JSValueRef property(JSObjectRef object, const JsString& key)
    {
        JSValueRef exception = nullptr;
        JSValueRef value = JSObjectGetProperty(context, object, key.get(), &exception);
        if (exception) {
            report(exception);
            return nullptr;
        }
        return value;
    }

    // Calls api[name](args...) with `this` = api. Null when it throws or
    // is not a function.
    JSValueRef call(const JsString& name, size_t count, const JSValueRef* args)
    {
        JSValueRef fnValue = property(api, name);
        if (!fnValue || !JSValueIsObject(context, fnValue))
            return nullptr;
        JSObjectRef fn = JSValueToObject(context, fnValue, nullptr);
        if (!fn || !JSObjectIsFunction(context, fn))
            return nullptr;
        JSValueRef exception = nullptr;
        JSValueRef result = JSObjectCallAsFunction(context, fn, api, count, args, &exception);
        if (exception) {
            report(exception);
            return nullptr;
        }
        return result;
    }

    JSValueRef string(const QString& text)
    {
        JsString s(text);
        return JSValueMakeString(context, s.get());
    }

    // A field "as text": absent when missing, undefined, null, not
    // convertible or empty.
    std::optional<QString> field(JSObjectRef object, const JsString& name)
    {
        return text(property(object, name));
    }

    std::optional<QString> text(JSValueRef value)
    {
        if (!value || JSValueIsUndefined(context, value) || JSValueIsNull(context, value))
            return std::nullopt;
        JSValueRef exception = nullptr;
        JSStringRef s = JSValueToStringCopy(context, value, &exception);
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

    // askSource for api; null when it can't be made.
    JSObjectRef makeAsk()
    {
        if (!apply)
            return nullptr;
        JsString code(askSource);
        JSValueRef exception = nullptr;
        JSValueRef made = JSEvaluateScript(context, code.get(), nullptr, nullptr, 1, &exception);
        if (exception || !made || !JSValueIsObject(context, made))
            return nullptr;
        JSValueRef args[] = {apply, api};
        JSValueRef fn = JSObjectCallAsFunction(context, JSValueToObject(context, made, nullptr), nullptr, 2, args,
                                               &exception);
        if (exception || !fn || !JSValueIsObject(context, fn))
            return nullptr;
        JSObjectRef ask = JSValueToObject(context, fn, nullptr);
        JSValueProtect(context, ask);
        return ask;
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

    JSValueRef answerValue(const std::optional<QString>& value)
    {
        return value ? string(*value) : JSValueMakeNull(context);
    }

    void tellAnswer(const std::optional<QString>& value)
    {
        JSValueRef args[] = {answerValue(value)};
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

    std::optional<Reply> askThroughGlue(JSValueRef question)
    {
        const bool answering = pendingAnswer.has_value();
        JSValueRef args[] = {question, JSValueMakeBoolean(context, explaining), JSValueMakeBoolean(context, answering),
                             answering ? answerValue(*pendingAnswer) : JSValueMakeUndefined(context)};
        pendingAnswer.reset();
        JSValueRef exception = nullptr;
        JSValueRef result = JSObjectCallAsFunction(context, ask, nullptr, 4, args, &exception);
        if (!exception && result && JSValueIsBoolean(context, result)) {
            // Handing the answer over threw: reported as it always was,
            // and the question is asked all the same.
            JsString name("failure");
            JSValueRef failure = property(ask, name);
            if (failure && JSValueIsObject(context, failure))
                report(JSObjectCallAsFunction(context, JSValueToObject(context, failure, nullptr), ask, 0, nullptr,
                                              nullptr));
            args[2] = JSValueMakeBoolean(context, false);
            result = JSObjectCallAsFunction(context, ask, nullptr, 4, args, &exception);
        }
        if (exception) {
            report(exception);
            return std::nullopt;
        }
        if (!result)
            return std::nullopt;
        if (JSValueIsString(context, result)) {
            if (!explaining) {
                Reply reply;
                reply.head = text(result);
                if (const qsizetype feed = reply.head ? reply.head->indexOf(u'\n') : -1; feed >= 0) {
                    if (feed + 1 < reply.head->size())
                        reply.value = reply.head->sliced(feed + 1);
                    reply.head->truncate(feed);
                    if (reply.head->isEmpty())
                        reply.head.reset();
                }
                return reply;
            }
            JSStringRef packed = JSValueToStringCopy(context, result, nullptr);
            if (!packed)
                return std::nullopt;
            auto reply = unpacked(JSStringGetCharactersPtr(packed), JSStringGetLength(packed));
            JSStringRelease(packed);
            return reply;
        }
        if (!JSValueIsObject(context, result))
            return std::nullopt;
        JSObjectRef list = JSValueToObject(context, result, nullptr);
        Reply reply;
        std::optional<QString>* fields[] = {&reply.err, &reply.detail, &reply.head, &reply.echo, &reply.value};
        for (unsigned i = 0; list && i < std::size(fields); ++i)
            *fields[i] = text(JSObjectGetPropertyAtIndex(context, list, i, nullptr));
        return reply;
    }

    std::optional<Reply> asked(JSValueRef question)
    {
        if (!ask && askedDirectly <= directQuestions) {
            if (askedDirectly++ < directQuestions)
                return askDirectly(question);
            ask = makeAsk();   // tried once
        }
        if (!ask)
            return askDirectly(question);
        return askThroughGlue(question);
    }

    bool hasOwnDefined(JSValueRef object, const QString& key)
    {
        if (!object || !JSValueIsObject(context, object) || !hasOwn)
            return false;
        JSObjectRef target = JSValueToObject(context, object, nullptr);
        if (!target)
            return false;
        JSValueRef args[] = {string(key)};
        JSValueRef exception = nullptr;
        JSValueRef own = JSObjectCallAsFunction(context, hasOwn, target, 1, args, &exception);
        if (exception) {
            report(exception);
            return false;
        }
        if (!own || !JSValueToBoolean(context, own))
            return false;
        JsString name(key);
        JSValueRef value = JSObjectGetProperty(context, target, name.get(), &exception);
        if (exception) {
            report(exception);
            return false;
        }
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
    // Read before the script engine starts its threads, so that our
    // buffers are let go first: every thread would be interrupted to forget
    // the freed pages.
    std::optional<ScriptTexts::Lifted> lifted = ScriptTexts::read(path);
    if (!lifted)
        return {nullptr, missingMessage()};

    auto impl = std::make_unique<Impl>();
    impl->log = std::move(log);
    configureScriptEngine(lifetime);
    // The script engine's own copy, so that ours goes before its threads start.
    JsString text(QString::fromUtf8(lifted->source));
    lifted->source = QByteArray();
    impl->context = JSGlobalContextCreate(nullptr);
    JSGlobalContextRef ctx = impl->context;
    JSObjectRef global = JSContextGetGlobalObject(ctx);

    // Taken before the script runs, so a script that replaces them cannot
    // make a refused name look accepted, nor change how it is asked.
    {
        JsString code("[Object.prototype.hasOwnProperty, Reflect.apply]");
        JSValueRef taken = JSEvaluateScript(ctx, code.get(), nullptr, nullptr, 1, nullptr);
        JSObjectRef list = taken && JSValueIsObject(ctx, taken) ? JSValueToObject(ctx, taken, nullptr) : nullptr;
        JSObjectRef* into[] = {&impl->hasOwn, &impl->apply};
        for (unsigned i = 0; list && i < std::size(into); ++i) {
            JSValueRef fn = JSObjectGetPropertyAtIndex(ctx, list, i, nullptr);
            if (fn && JSValueIsObject(ctx, fn)) {
                *into[i] = JSValueToObject(ctx, fn, nullptr);
                JSValueProtect(ctx, *into[i]);
            }
        }
    }
    ScriptNatives::install(ctx);

    // The script's big texts stay out of what the script engine reads now.
    if (lifted->hasTexts())
        ScriptTexts::install(ctx, std::move(*lifted));
    JsString location(QUrl::fromLocalFile(path).toString());
    JSValueRef exception = nullptr;
    JSEvaluateScript(ctx, text.get(), nullptr, location.get(), 1, &exception);
    if (exception)
        impl->report(exception);

    JSValueRef api = impl->property(global, JsString("Tallyvane"));
    // A Tallyvane that is not an object has nothing to call: the script did
    // not load as far as the sheet is concerned.
    if (!api || !JSValueIsObject(ctx, api))
        return {nullptr, notLoadedMessage()};
    impl->api = JSValueToObject(ctx, api, nullptr);
    JSValueProtect(ctx, impl->api);
    if (JSValueRef sum = impl->property(impl->api, impl->keys.sum); sum && JSValueIsObject(ctx, sum))
        impl->runningSum = JSObjectIsFunction(ctx, JSValueToObject(ctx, sum, nullptr));
    if (JSValueRef reads = impl->property(impl->api, impl->keys.reads); reads && JSValueIsObject(ctx, reads)) {
        JSObjectRef fn = JSValueToObject(ctx, reads, nullptr);
        if (fn && JSObjectIsFunction(ctx, fn)) {
            impl->reads = fn;
            JSValueProtect(ctx, fn);
        }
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
    const int faults = d->faults;
    std::optional<Reply> asked = d->asked(d->string(text));
    const Answer reply = asked ? std::make_shared<const Reply>(std::move(*asked)) : nullptr;
    // A fault is logged again each time the question is asked.
    if (d->reads && d->readNothing() && d->faults == faults) {
        if (d->kept.size() >= Impl::keptLimit)
            d->kept.clear();
        d->kept.insert(text, {d->namesKept.fingerprint(), reply});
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
        d->report(exception);
    if (!entry.ran)
        work();
    else if (entry.error)
        std::rethrow_exception(entry.error);
}

void ScriptContext::setSign(const QString& sign)
{
    if (d->sign != sign)
        d->kept.clear();
    d->sign = sign;
    d->flushAnswer();
    JSValueRef args[] = {d->string(sign)};
    d->call(d->keys.varSign, 1, args);
}

void ScriptContext::setAnswer(const std::optional<QString>& value)
{
    // Once questions go through the quicker way, the answer goes with the
    // next question.
    if (d->ask)
        d->pendingAnswer = value;
    else
        d->tellAnswer(value);
}

void ScriptContext::forgetNames()
{
    d->flushAnswer();
    if (d->names) {
        JSValueUnprotect(d->context, d->names);
        d->names = nullptr;
    }
    const int faults = d->faults;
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
    const int faults = d->faults;
    // One table for the whole evaluation, changed one name at a time, so a
    // sheet with many names does not rebuild it after every naming line.
    if (!d->names) {
        d->names = JSObjectMake(d->context, nullptr, nullptr);
        JSValueProtect(d->context, d->names);
    }
    JsString name(key);
    JSObjectSetProperty(d->context, d->names, name.get(), d->string(value), kJSPropertyAttributeNone, nullptr);
    JSValueRef args[] = {d->names};
    if (d->hasOwnDefined(d->call(d->keys.vars, 1, args), key)) {
        d->namesKept.set(key, value);
        d->nameTableChanged(faults);
        return true;
    }
    JSObjectDeleteProperty(d->context, d->names, name.get(), nullptr);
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
        JSObjectSetPropertyAtIndex(d->context, list, unsigned(i), d->string(added[i]), &exception);
    if (exception || !list) {
        d->report(exception);
        return std::nullopt;
    }
    JSValueRef args[] = {list, JSValueMakeBoolean(d->context, fresh)};
    JSValueRef result = d->call(d->keys.sum, 2, args);
    if (!result)
        return std::nullopt;
    Reply reply;
    if (JSValueIsString(d->context, result)) {
        reply.head = d->text(result);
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
    JSObjectRef global = JSContextGetGlobalObject(d->context);
    JSValueRef parsed = nullptr;
    JSValueRef jsonValue = d->property(global, JsString("JSON"));
    if (jsonValue && JSValueIsObject(d->context, jsonValue)) {
        JSObjectRef jsonObject = JSValueToObject(d->context, jsonValue, nullptr);
        JSValueRef parse = jsonObject ? d->property(jsonObject, JsString("parse")) : nullptr;
        if (parse && JSValueIsObject(d->context, parse)) {
            JSObjectRef fn = JSValueToObject(d->context, parse, nullptr);
            if (fn && JSObjectIsFunction(d->context, fn)) {
                JSValueRef args[] = {d->string(json)};
                JSValueRef exception = nullptr;
                parsed = JSObjectCallAsFunction(d->context, fn, jsonObject, 1, args, &exception);
                if (exception) {
                    d->report(exception);
                    parsed = nullptr;
                }
            }
        }
    }
    JSValueRef args[] = {parsed ? parsed : JSValueMakeNull(d->context)};
    d->call(d->keys.rates, 1, args);
}
