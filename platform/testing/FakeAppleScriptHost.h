#pragma once

#include "../AppleScriptHost.h"

#include <QHash>
#include <QList>
#include <mutex>

namespace corvane::platform::testing {

/// Answers scripts from a table the test fills, keyed by the exact source text,
/// and records every run and handler call in order. Every source compiles.
class FakeAppleScriptHost final : public AppleScriptHost {
public:
    /// One recorded handler call.
    struct HandlerCall {
        QString source;
        QString handlerName;
        QStringList arguments;
        bool operator==(const HandlerCall&) const = default;
    };

    /// `run(source)` answers `outcome` from now on.
    void setAnswer(const QString& source, AppleScriptOutcome outcome) {
        std::lock_guard guard(lock_);
        answers_.insert(source, std::move(outcome));
    }
    /// `run(source)` answers the text `text`.
    void setTextAnswer(const QString& source, const QString& text) {
        setAnswer(source, AppleScriptOutcome{text, std::nullopt, std::nullopt});
    }

    std::optional<QString> compile(const QString&) override { return std::nullopt; }

    /// The scripted answer for this exact source, else an answer without text
    /// and without error information.
    AppleScriptOutcome run(const QString& source) override {
        std::lock_guard guard(lock_);
        ran_.append(source);
        return answers_.value(source);
    }

    void callHandler(const QString& source, const QString& handlerName,
                     const QStringList& arguments) override {
        std::lock_guard guard(lock_);
        handlerCalls_.append(HandlerCall{source, handlerName, arguments});
    }

    /// What `runsScripts` answers.
    bool scriptsRun = true;
    bool runsScripts() const override { return scriptsRun; }

    QStringList ranSources() const {
        std::lock_guard guard(lock_);
        return ran_;
    }
    QList<HandlerCall> handlerCalls() const {
        std::lock_guard guard(lock_);
        return handlerCalls_;
    }

private:
    mutable std::mutex lock_;
    QHash<QString, AppleScriptOutcome> answers_;
    QStringList ran_;
    QList<HandlerCall> handlerCalls_;
};

} // namespace corvane::platform::testing
