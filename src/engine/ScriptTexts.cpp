// SPDX-License-Identifier: MIT
#include "engine/ScriptTexts.h"

#include "engine/JsString.h"

#include <optional>

namespace ScriptTexts {

namespace {

constexpr QStringView marker = u"/*text*/'";

// The value of the literal whose body starts at `from`; `end` is set to
// its closing quote. Nothing when it has another escape or no end on its
// line. The plain runs between escapes, tens of characters in code and
// thousands in data, are found and copied whole.
std::optional<QString> unescaped(QStringView source, qsizetype from, qsizetype* end)
{
    QString text;
    qsizetype at = from;
    qsizetype quote = -1;   // the next ' and \ at or after `at`, once looked for
    qsizetype slash = -1;
    for (;;) {
        if (quote < at && (quote = source.indexOf(u'\'', at)) < 0)
            return std::nullopt;
        if (slash < at && (slash = source.indexOf(u'\\', at)) < 0)
            slash = source.size();
        if (slash > quote) {
            text.append(source.mid(at, quote - at));
            if (source.mid(from, quote - from).contains(u'\n'))
                return std::nullopt;
            *end = quote;
            return text;
        }
        text.append(source.mid(at, slash - at));
        if (slash + 1 == source.size())
            return std::nullopt;
        switch (source[slash + 1].unicode()) {
        case u'\\': case u'\'': case u'"': text.append(source[slash + 1]); break;
        case u'n': text.append(u'\n'); break;
        case u'r': text.append(u'\r'); break;
        default: return std::nullopt;
        }
        at = slash + 2;
    }
}

JSValueRef giveText(JSContextRef context, JSObjectRef function, JSObjectRef, size_t count, const JSValueRef args[],
                    JSValueRef*)
{
    const auto* texts = static_cast<const QStringList*>(JSObjectGetPrivate(function));
    const double n = count ? JSValueToNumber(context, args[0], nullptr) : -1;
    if (!texts || !(n >= 0 && n < texts->size()))
        return JSValueMakeUndefined(context);
    const QString& text = texts->at(qsizetype(n));
    JSStringRef s = JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(text.utf16()), size_t(text.size()));
    JSValueRef value = JSValueMakeString(context, s);
    JSStringRelease(s);
    return value;
}

void forget(JSObjectRef function)
{
    delete static_cast<QStringList*>(JSObjectGetPrivate(function));
}

} // namespace

Lifted lift(const QString& source)
{
    Lifted out;
    qsizetype done = 0;   // source up to here is in out.source
    qsizetype from = 0;
    for (qsizetype at; (at = source.indexOf(marker, from)) >= 0;) {
        qsizetype end = 0;
        std::optional<QString> text = unescaped(source, at + marker.size(), &end);
        if (!text) {
            from = at + marker.size();
            continue;
        }
        if (out.texts.isEmpty())
            out.source.reserve(source.size());   // written once, never moved
        out.source.append(QStringView(source).mid(done, at - done));
        out.source.append(QStringLiteral("liftedText(%1)").arg(out.texts.size()));
        out.texts.append(std::move(*text));
        done = from = end + 1;
    }
    if (out.texts.isEmpty())
        out.source = source;
    else
        out.source.append(QStringView(source).mid(done));
    return out;
}

void install(JSGlobalContextRef context, QStringList texts)
{
    static const JSClassRef textClass = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "LiftedText";
        definition.callAsFunction = giveText;
        definition.finalize = forget;
        return JSClassCreate(&definition);
    }();
    JSObjectRef function = JSObjectMake(context, textClass, new QStringList(std::move(texts)));
    JsString name("liftedText");
    JSObjectSetProperty(context, JSContextGetGlobalObject(context), name.get(), function,
                        kJSPropertyAttributeDontEnum | kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete,
                        nullptr);
}

} // namespace ScriptTexts
