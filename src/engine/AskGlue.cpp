// SPDX-License-Identifier: MIT
#include "engine/AskGlue.h"

#include "engine/ScriptHost.h"

namespace {

// The function behind AskGlue. A reply whose fields are all text or nothing comes back as one text: the
// five lengths, two characters each, then the five fields (err, detail,
// head, echo, value); an answer when its explanation is not wanted, as its
// head alone, or its head, a line feed and its value (a head holds no line
// feed, or the reply goes as a list); any other reply as the list of its
// five fields' values, made text by the engine as before. When
// handing over the last answer throws, the call gives false and
// ask.failure() the exception.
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

std::optional<AskGlue> AskGlue::make(ScriptHost& host, JSObjectRef apply, JSObjectRef api)
{
    if (!apply)
        return std::nullopt;
    JSGlobalContextRef context = host.context();
    JsString code(askSource);
    JSValueRef exception = nullptr;
    JSValueRef made = JSEvaluateScript(context, code.get(), nullptr, nullptr, 1, &exception);
    if (exception || !made || !JSValueIsObject(context, made))
        return std::nullopt;
    JSValueRef args[] = {apply, api};
    JSValueRef fn =
        JSObjectCallAsFunction(context, JSValueToObject(context, made, nullptr), nullptr, 2, args, &exception);
    if (exception || !fn || !JSValueIsObject(context, fn))
        return std::nullopt;
    return AskGlue(JsProtected(context, JSValueToObject(context, fn, nullptr)));
}

std::optional<ScriptContext::Reply> AskGlue::ask(ScriptHost& host, JSValueRef question, bool explaining,
                                                 std::optional<std::optional<QString>> answer)
{
    using Reply = ScriptContext::Reply;
    JSGlobalContextRef context = host.context();
    JSObjectRef ask = m_function.get();
    const bool answering = answer.has_value();
    JSValueRef args[] = {question, JSValueMakeBoolean(context, explaining), JSValueMakeBoolean(context, answering),
                         !answering       ? JSValueMakeUndefined(context)
                         : answer->has_value() ? host.string(**answer)
                                               : JSValueMakeNull(context)};
    JSValueRef exception = nullptr;
    JSValueRef result = JSObjectCallAsFunction(context, ask, nullptr, 4, args, &exception);
    if (!exception && result && JSValueIsBoolean(context, result)) {
        // Handing the answer over threw: reported as it always was, and the
        // question is asked all the same.
        JsString name("failure");
        JSValueRef failure = host.property(ask, name);
        if (failure && JSValueIsObject(context, failure))
            host.report(JSObjectCallAsFunction(context, JSValueToObject(context, failure, nullptr), ask, 0, nullptr,
                                               nullptr));
        args[2] = JSValueMakeBoolean(context, false);
        result = JSObjectCallAsFunction(context, ask, nullptr, 4, args, &exception);
    }
    if (exception) {
        host.report(exception);
        return std::nullopt;
    }
    if (!result)
        return std::nullopt;
    if (JSValueIsString(context, result)) {
        if (!explaining) {
            Reply reply;
            reply.head = host.text(result);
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
        *fields[i] = host.text(JSObjectGetPropertyAtIndex(context, list, i, nullptr));
    return reply;
}
