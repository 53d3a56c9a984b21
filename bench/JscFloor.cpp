// SPDX-License-Identifier: MIT
// The least a terminal answer can cost: a process that makes one script
// context and evaluates "1+1". The process benchmark compares against it.
#include <JavaScriptCore/JavaScript.h>

#include <cstdio>

int main()
{
    JSGlobalContextRef context = JSGlobalContextCreate(nullptr);
    JSStringRef source = JSStringCreateWithUTF8CString("1+1");
    JSValueRef value = JSEvaluateScript(context, source, nullptr, nullptr, 1, nullptr);
    std::printf("%g\n", JSValueToNumber(context, value, nullptr));
    JSStringRelease(source);
    JSGlobalContextRelease(context);
    return 0;
}
