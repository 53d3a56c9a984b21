// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <JavaScriptCore/JavaScript.h>

#include <utility>

// Owns one JSStringRef.
class JsString {
public:
    // Takes the length in UTF-16 units, so a null inside the text does not end it. The engine
    // copies the characters, and the QString may go away afterwards.
    explicit JsString(const QString& text)
        : m_ref(JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(text.utf16()),
                                             static_cast<size_t>(text.size())))
    {
    }
    // Reads up to the terminating null, so the pointer must be a null-terminated string.
    explicit JsString(const char* ascii) : m_ref(JSStringCreateWithUTF8CString(ascii)) {}
    ~JsString() { JSStringRelease(m_ref); }
    // A copy would release the same reference a second time.
    JsString(const JsString&) = delete;
    JsString& operator=(const JsString&) = delete;
    JSStringRef get() const { return m_ref; }

private:
    JSStringRef m_ref;
};

// Keeps one object from the script engine's collector while it holds it.
// Released before the context it belongs to.
class JsProtected {
public:
    JsProtected() = default;
    JsProtected(JSContextRef context, JSObjectRef object) : m_context(context), m_object(object)
    {
        // An empty object is allowed and never protected; reset() makes the same test, so protect
        // and unprotect calls stay paired.
        if (m_object)
            JSValueProtect(m_context, m_object);
    }
    ~JsProtected() { reset(); }
    // The source is left null, so its destructor does not undo the protection that moved here.
    JsProtected(JsProtected&& other) noexcept
        : m_context(std::exchange(other.m_context, nullptr)), m_object(std::exchange(other.m_object, nullptr))
    {
    }
    JsProtected& operator=(JsProtected&& other) noexcept
    {
        // Without this test a self-move would unprotect the object and then lose it.
        if (this != &other) {
            reset();
            m_context = std::exchange(other.m_context, nullptr);
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }
    JsProtected(const JsProtected&) = delete;
    JsProtected& operator=(const JsProtected&) = delete;

    JSObjectRef get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    void reset()
    {
        if (m_object)
            JSValueUnprotect(m_context, m_object);
        m_context = nullptr;
        m_object = nullptr;
    }

private:
    JSContextRef m_context = nullptr;
    JSObjectRef m_object = nullptr;
};

// Copies the characters, so the result outlives ref, which stays the caller's to release.
inline QString toQString(JSStringRef ref)
{
    return QString(reinterpret_cast<const QChar*>(JSStringGetCharactersPtr(ref)),
                   static_cast<qsizetype>(JSStringGetLength(ref)));
}
