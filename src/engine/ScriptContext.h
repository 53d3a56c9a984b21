// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The calculation script in a JavaScript context of its own. Not thread-safe:
// the engine uses it from its queue only. JavaScriptCore stays behind this
// class so that no other header needs it.
class ScriptContext {
public:
    using LogSink = std::function<void(const QString&)>;

    // The fields of one reply of the script's evaluate(), each as text;
    // missing, undefined, null and empty fields are absent. `value` is the
    // full value behind an answer's rounded head, when the script gives one.
    struct Reply {
        std::optional<QString> err;
        std::optional<QString> detail;
        std::optional<QString> head;
        std::optional<QString> echo;
        std::optional<QString> value;
    };

    // A reply as evaluate() gives it, shared with the replies kept: one
    // given again costs no copy of its texts. Null for no reply.
    using Answer = std::shared_ptr<const Reply>;

    struct Loaded {
        std::unique_ptr<ScriptContext> context;   // null when the script did not load
        QString error;                            // why, when it did not
    };

    // How the script engine suits the process; the first context of a
    // process decides for all. Brief: the process ends soon after, so
    // garbage is collected only once more has piled up. BriefShort: brief,
    // and with too few questions for the optimizing compiler, which works
    // beside the answers, to pay back its work; it is left off.
    enum class Lifetime { Lasting, Brief, BriefShort };

    // Reads the script at `path` and runs it. `log` receives one line per
    // script exception, here and in every later call.
    static Loaded load(const QString& path, LogSink log, Lifetime lifetime = Lifetime::Lasting);

    ~ScriptContext();
    ScriptContext(const ScriptContext&) = delete;
    ScriptContext& operator=(const ScriptContext&) = delete;

    // Tallyvane.evaluate(text): nothing when it throws or returns no object.
    // When the script says what each question read (Tallyvane._reads), the
    // reply of a question that read neither the last answer nor the clock
    // is kept, and given again without asking while the sign, the names,
    // the rates and the explaining stay as they were.
    Answer evaluate(const QString& text);
    // How many questions are asked one interface call at a time before the
    // context makes a quicker way for the many a sheet asks.
    static constexpr int directQuestions = 64;
    // Whether an answer's reply brings its explanation (detail and echo);
    // an error's always does. Yes by default.
    void setExplaining(bool explaining);

    void setSign(const QString& sign);             // Tallyvane._varSign
    void setAnswer(const std::optional<QString>& value);   // Tallyvane._ans

    // The names table handed to Tallyvane._vars. forgetNames() passes null;
    // defineName() adds one name to the table and reports whether the script
    // took it (an own, defined property under the key); a refused name is
    // removed and the script told again at once.
    void forgetNames();
    bool defineName(const QString& key, const QString& value);

    // Whether the script keeps a running sum (Tallyvane._sum).
    bool hasRunningSum() const;
    // Tallyvane._sum(added, fresh): the answer to "v1 + v2 + ... + vn" over
    // every value handed over since the last fresh call (each without
    // grouping), as evaluate() answers that question, for the cost of the
    // values added: its head, and its value when the script gives one (a
    // reply {head, value} rather than the head alone). Nothing when there
    // is no answer, or no running sum.
    std::optional<Reply> runningSum(const QStringList& added, bool fresh);

    // JSON.parse(json), then Tallyvane._rates with the result (null when
    // the text does not parse).
    void applyRates(const QString& json);

    // Runs `work` at once, inside the script's context: the calls it makes
    // here then skip entering and leaving the context one by one, which
    // costs as much as a simple question. An exception from `work` is passed
    // on after the context is left.
    void entered(const std::function<void()>& work);

    // Collects all of the script's garbage now. Reading a pasted line of a
    // million characters leaves hundreds of megabytes of it, and the script
    // engine, which lets its heap grow to twice what it last kept, would
    // let that of several such runs pile up before collecting it.
    void collectGarbage();

    // Load messages, shown on every line of a sheet when loading fails.
    static QString missingMessage();
    static QString notLoadedMessage();

private:
    struct Impl;
    explicit ScriptContext(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};
