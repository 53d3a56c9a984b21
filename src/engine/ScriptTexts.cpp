// SPDX-License-Identifier: MIT
#include "engine/ScriptTexts.h"

#include "engine/JsString.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// What liftedText(n) gives: the texts themselves, or where they lie.
struct Given {
    QList<QByteArray> texts;
    std::shared_ptr<const FileTexts> inFile;
};

JSValueRef giveText(JSContextRef context, JSObjectRef function, JSObjectRef, size_t count, const JSValueRef args[],
                    JSValueRef*)
{
    const auto* given = static_cast<const Given*>(JSObjectGetPrivate(function));
    const double n = count ? JSValueToNumber(context, args[0], nullptr) : -1;
    const qsizetype size = !given ? 0 : given->inFile ? given->inFile->size() : given->texts.size();
    if (!(n >= 0 && n < size))
        return JSValueMakeUndefined(context);
    QString decoded;
    if (given->inFile) {
        const std::optional<QByteArray> bytes = given->inFile->text(qsizetype(n));
        if (!bytes)
            return JSValueMakeUndefined(context);
        decoded = QString::fromUtf8(*bytes);
    } else {
        decoded = QString::fromUtf8(given->texts.at(qsizetype(n)));
    }
    JsString text(decoded);
    return JSValueMakeString(context, text.get());
}

void forget(JSObjectRef function)
{
    delete static_cast<Given*>(JSObjectGetPrivate(function));
}

// Reads `size` bytes at `at` whole, or says it couldn't.
bool readAt(int descriptor, char* out, qint64 size, qint64 at)
{
    while (size > 0) {
        const ssize_t got = ::pread(descriptor, out, size_t(size), off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        size -= got;
        at += got;
    }
    return true;
}

// The lengths that the first line of a kept script lists (the source's,
// then each text's), while it was made from the script with `stamp`.
std::optional<QList<qint64>> packedLengths(QByteArrayView line, Stamp stamp)
{
    const QList<QByteArray> fields = line.toByteArray().split(' ');
    if (stamp.size < 0 || fields.size() < 4 || fields[0] != packMagic || fields[1].toLongLong() != stamp.size ||
        fields[2].toLongLong() != stamp.changed)
        return std::nullopt;
    QList<qint64> lengths;
    for (qsizetype i = 3; i < fields.size(); ++i) {
        bool ok = false;
        const qint64 length = fields[i].toLongLong(&ok);
        if (!ok || length < 0)
            return std::nullopt;
        lengths.append(length);
    }
    return lengths;
}

// The script as the build keeps it beside `path`: its source read, its
// texts left in the file.
std::optional<Lifted> readKept(const QString& path)
{
    const int descriptor = ::open(QFile::encodeName(liftedPath(path)).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    struct stat info {};
    // The first line is a few hundred bytes.
    QByteArray head(4096, Qt::Uninitialized);
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 2 ||
        !readAt(descriptor, head.data(), std::min<qint64>(head.size(), info.st_size), 0)) {
        ::close(descriptor);
        return std::nullopt;
    }
    head.truncate(std::min<qint64>(head.size(), info.st_size));
    const qsizetype lineEnd = head.indexOf('\n');
    const auto lengths = lineEnd < 0 ? std::nullopt : packedLengths(head.first(lineEnd), stampOf(path));
    qint64 at = lineEnd + 1;
    QList<FileTexts::Span> spans;
    bool fits = bool(lengths);
    for (qsizetype i = 0; fits && i < lengths->size(); ++i) {
        fits = lengths->at(i) <= info.st_size - at;
        if (i > 0)
            spans.append({at, lengths->at(i)});
        at += fits ? lengths->at(i) : 0;
    }
    Lifted out;
    if (fits && at == info.st_size) {
        out.source = QByteArray(lengths->front(), Qt::Uninitialized);
        fits = readAt(descriptor, out.source.data(), out.source.size(), lineEnd + 1);
    }
    if (!fits || at != info.st_size) {
        ::close(descriptor);
        return std::nullopt;
    }
    out.inFile = std::make_shared<const FileTexts>(descriptor, std::move(spans));
    return out;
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

FileTexts::FileTexts(int descriptor, QList<Span> spans) : m_descriptor(descriptor), m_spans(std::move(spans)) {}

FileTexts::~FileTexts()
{
    ::close(m_descriptor);
}

std::optional<QByteArray> FileTexts::text(qsizetype n) const
{
    if (n < 0 || n >= m_spans.size())
        return std::nullopt;
    QByteArray out(m_spans[n].size, Qt::Uninitialized);
    if (!readAt(m_descriptor, out.data(), out.size(), m_spans[n].at))
        return std::nullopt;
    return out;
}

QByteArray pack(const Lifted& lifted, Stamp stamp)
{
    QList<QByteArray> texts = lifted.texts;
    if (lifted.inFile) {
        texts.clear();
        for (qsizetype n = 0; n < lifted.inFile->size(); ++n)
            texts.append(lifted.inFile->text(n).value_or(QByteArray()));
    }
    QByteArray out = packMagic + ' ' + QByteArray::number(stamp.size) + ' ' + QByteArray::number(stamp.changed) +
                     ' ' + QByteArray::number(lifted.source.size());
    for (const QByteArray& text : texts)
        out += ' ' + QByteArray::number(text.size());
    out += '\n';
    out += lifted.source;
    for (const QByteArray& text : texts)
        out += text;
    return out;
}

std::optional<Lifted> unpack(QByteArrayView packed, Stamp stamp)
{
    const qsizetype lineEnd = packed.indexOf('\n');
    const auto lengths = lineEnd < 0 ? std::nullopt : packedLengths(packed.first(lineEnd), stamp);
    if (!lengths)
        return std::nullopt;
    Lifted out;
    qsizetype at = lineEnd + 1;
    for (qsizetype i = 0; i < lengths->size(); ++i) {
        const qint64 length = lengths->at(i);
        if (length > packed.size() - at)
            return std::nullopt;
        const QByteArray piece = packed.sliced(at, length).toByteArray();
        if (i == 0)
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
    if (auto kept = readKept(path))
        return kept;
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

void install(JSGlobalContextRef context, Lifted lifted)
{
    static const JSClassRef textClass = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "LiftedText";
        definition.callAsFunction = giveText;
        definition.finalize = forget;
        return JSClassCreate(&definition);
    }();
    JSObjectRef function =
        JSObjectMake(context, textClass, new Given{std::move(lifted.texts), std::move(lifted.inFile)});
    JsString name("liftedText");
    JSObjectSetProperty(context, JSContextGetGlobalObject(context), name.get(), function,
                        kJSPropertyAttributeDontEnum | kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete,
                        nullptr);
}

} // namespace ScriptTexts
