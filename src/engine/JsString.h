// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <JavaScriptCore/JavaScript.h>

// Owns one JSStringRef.
class JsString {
public:
    explicit JsString(const QString& text)
        : m_ref(JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(text.utf16()),
                                             static_cast<size_t>(text.size())))
    {
    }
    explicit JsString(const char* ascii) : m_ref(JSStringCreateWithUTF8CString(ascii)) {}
    ~JsString() { JSStringRelease(m_ref); }
    JsString(const JsString&) = delete;
    JsString& operator=(const JsString&) = delete;
    JSStringRef get() const { return m_ref; }

private:
    JSStringRef m_ref;
};

inline QString toQString(JSStringRef ref)
{
    return QString(reinterpret_cast<const QChar*>(JSStringGetCharactersPtr(ref)),
                   static_cast<qsizetype>(JSStringGetLength(ref)));
}
