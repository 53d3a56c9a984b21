// SPDX-License-Identifier: MIT
#include "engine/ScriptTexts.h"

#include "engine/JsString.h"

#include <QFile>

#include <cstring>
#include <sys/stat.h>

namespace ScriptTexts {

namespace {

constexpr QByteArrayView marker = "/*text*/'";

// The first word of the script as the build keeps it lifted, with the
// format's version.
const QByteArray packMagic = QByteArrayLiteral("reckonette-lifted-1");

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

QString liftedPath(const QString& scriptPath)
{
    return scriptPath + QStringLiteral(".lifted");
}

Stamp stampOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {qint64(info.st_size), qint64(info.st_mtime)};
}

QByteArray pack(const Lifted& lifted, Stamp stamp)
{
    QByteArray out = packMagic + ' ' + QByteArray::number(stamp.size) + ' ' + QByteArray::number(stamp.changed) +
                     ' ' + QByteArray::number(lifted.source.size());
    for (const QByteArray& text : lifted.texts)
        out += ' ' + QByteArray::number(text.size());
    out += '\n';
    out += lifted.source;
    for (const QByteArray& text : lifted.texts)
        out += text;
    return out;
}

std::optional<Lifted> unpack(QByteArrayView packed, Stamp stamp)
{
    const qsizetype lineEnd = packed.indexOf('\n');
    if (lineEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = packed.first(lineEnd).toByteArray().split(' ');
    if (stamp.size < 0 || fields.size() < 4 || fields[0] != packMagic || fields[1].toLongLong() != stamp.size ||
        fields[2].toLongLong() != stamp.changed)
        return std::nullopt;
    Lifted out;
    qsizetype at = lineEnd + 1;
    for (qsizetype i = 3; i < fields.size(); ++i) {
        bool ok = false;
        const qsizetype length = fields[i].toLongLong(&ok);
        if (!ok || length < 0 || length > packed.size() - at)
            return std::nullopt;
        const QByteArray piece = packed.sliced(at, length).toByteArray();
        if (i == 3)
            out.source = piece;
        else
            out.texts.append(piece);
        at += length;
    }
    if (at != packed.size())
        return std::nullopt;
    return out;
}

std::optional<Lifted> read(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    // As the build keeps it, while it was made from the script as it is:
    // then nothing is looked for, and nothing needs checking as UTF-8.
    if (QFile packed(liftedPath(path)); packed.open(QIODevice::ReadOnly)) {
        const qint64 size = packed.size();
        if (const uchar* mapped = size > 0 ? packed.map(0, size) : nullptr) {
            if (auto lifted = unpack(QByteArrayView(mapped, size), stampOf(path)))
                return lifted;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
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
