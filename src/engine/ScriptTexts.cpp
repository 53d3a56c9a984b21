// SPDX-License-Identifier: MIT
#include "engine/ScriptTexts.h"

#include "engine/JsString.h"

#include <QFile>

#include <cstring>

namespace ScriptTexts {

namespace {

constexpr QByteArrayView marker = "/*text*/'";

const char* find(const char* from, const char* to, char c)
{
    const void* at = std::memchr(from, c, size_t(to - from));
    return at ? static_cast<const char*>(at) : to;
}

// The value of the literal whose body starts at `from`; `end` is set to
// its closing quote. Nothing when it has another escape or no end on its
// line. The plain runs between escapes, tens of characters in code and
// thousands in data, are found and copied whole, into room for the whole
// line: a value is never longer than its literal.
std::optional<QByteArray> unescaped(QByteArrayView source, qsizetype from, qsizetype* end)
{
    const char* const base = source.data();
    const char* at = base + from;
    const char* const lineEnd = find(at, base + source.size(), '\n');
    const char* quote = find(at, lineEnd, '\'');
    if (quote == lineEnd)
        return std::nullopt;
    QByteArray text(lineEnd - at, Qt::Uninitialized);
    char* out = text.data();
    for (;;) {
        const char* slash = find(at, quote, '\\');
        std::memcpy(out, at, size_t(slash - at));
        out += slash - at;
        if (slash == quote) {
            text.truncate(out - text.data());
            *end = quote - base;
            return text;
        }
        if (slash + 1 == lineEnd)
            return std::nullopt;
        switch (slash[1]) {
        case '\\': case '\'': case '"': *out++ = slash[1]; break;
        case 'n': *out++ = '\n'; break;
        case 'r': *out++ = '\r'; break;
        default: return std::nullopt;
        }
        at = slash + 2;
        if (quote < at && (quote = find(at, lineEnd, '\'')) == lineEnd)
            return std::nullopt;
    }
}

JSValueRef giveText(JSContextRef context, JSObjectRef function, JSObjectRef, size_t count, const JSValueRef args[],
                    JSValueRef*)
{
    const auto* texts = static_cast<const QList<QByteArray>*>(JSObjectGetPrivate(function));
    const double n = count ? JSValueToNumber(context, args[0], nullptr) : -1;
    if (!texts || !(n >= 0 && n < texts->size()))
        return JSValueMakeUndefined(context);
    const QString decoded = QString::fromUtf8(texts->at(qsizetype(n)));
    JsString text(decoded);
    return JSValueMakeString(context, text.get());
}

void forget(JSObjectRef function)
{
    delete static_cast<QList<QByteArray>*>(JSObjectGetPrivate(function));
}

} // namespace

Lifted lift(QByteArrayView source)
{
    Lifted out;
    qsizetype done = 0;   // source up to here is in out.source
    qsizetype from = 0;
    for (qsizetype at; (at = source.indexOf(marker, from)) >= 0;) {
        qsizetype end = 0;
        std::optional<QByteArray> text = unescaped(source, at + marker.size(), &end);
        if (!text) {
            from = at + marker.size();
            continue;
        }
        if (out.texts.isEmpty())
            out.source.reserve(source.size());   // written once, never moved
        out.source.append(source.sliced(done, at - done));
        out.source.append("liftedText(").append(QByteArray::number(out.texts.size())).append(')');
        out.texts.append(std::move(*text));
        done = from = end + 1;
    }
    if (out.texts.isEmpty())
        out.source = source.toByteArray();
    else
        out.source.append(source.sliced(done));
    return out;
}

std::optional<Lifted> read(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Lifted straight from the file's pages where it can be mapped: a copy
    // of the bytes first would be a fresh buffer to fault in and fill.
    QByteArray bytes;
    QByteArrayView view;
    if (const qint64 size = file.size(); size > 0) {
        if (const uchar* mapped = file.map(0, size))
            view = QByteArrayView(mapped, size);
    }
    if (view.isNull()) {
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return std::nullopt;
        view = bytes;
    }
    if (!view.isValidUtf8())
        return std::nullopt;
    // A byte order mark is no part of the script, as a decoder would have it.
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    return lift(view);
}

void install(JSGlobalContextRef context, QList<QByteArray> texts)
{
    static const JSClassRef textClass = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "LiftedText";
        definition.callAsFunction = giveText;
        definition.finalize = forget;
        return JSClassCreate(&definition);
    }();
    JSObjectRef function = JSObjectMake(context, textClass, new QList<QByteArray>(std::move(texts)));
    JsString name("liftedText");
    JSObjectSetProperty(context, JSContextGetGlobalObject(context), name.get(), function,
                        kJSPropertyAttributeDontEnum | kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete,
                        nullptr);
}

} // namespace ScriptTexts
