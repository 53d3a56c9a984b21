// SPDX-License-Identifier: MIT
// Build step: runs the calculation script's unit definitions and writes the
// tables they make as text, which the joined script carries as data; or,
// given an expression, the text it gives (other data made from the script).
// Usage: unit_tables [--eval EXPRESSION] OUT PART.js...
#include <JavaScriptCore/JavaScript.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string text(JSContextRef context, JSValueRef value)
{
    JSStringRef string = JSValueToStringCopy(context, value, nullptr);
    if (!string)
        return {};
    std::string out(JSStringGetMaximumUTF8CStringSize(string), '\0');
    out.resize(JSStringGetUTF8CString(string, out.data(), out.size()) - 1);
    JSStringRelease(string);
    return out;
}

bool run(JSGlobalContextRef context, const std::string& source, const char* where, std::string* result)
{
    JSStringRef code = JSStringCreateWithUTF8CString(source.c_str());
    JSStringRef url = JSStringCreateWithUTF8CString(where);
    JSValueRef exception = nullptr;
    JSValueRef value = JSEvaluateScript(context, code, nullptr, url, 1, &exception);
    JSStringRelease(code);
    JSStringRelease(url);
    if (exception) {
        std::fprintf(stderr, "unit_tables: %s: %s\n", where, text(context, exception).c_str());
        return false;
    }
    if (result)
        *result = text(context, value);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Other data made the same way names the expression that gives it.
    std::string expression = "Calc.unitDefinitions.tables()";
    if (argc > 2 && std::string(argv[1]) == "--eval") {
        expression = argv[2];
        argc -= 2;
        argv += 2;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: unit_tables [--eval EXPRESSION] OUT PART.js...\n");
        return 2;
    }
    JSGlobalContextRef context = JSGlobalContextCreate(nullptr);
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "unit_tables: cannot read %s\n", argv[i]);
            return 1;
        }
        std::ostringstream source;
        source << in.rdbuf();
        if (!run(context, source.str(), argv[i], nullptr))
            return 1;
    }
    std::string tables;
    if (!run(context, expression, "unit_tables", &tables) || tables.empty())
        return 1;
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << tables;
    JSGlobalContextRelease(context);
    return out ? 0 : 1;
}
