#pragma once

#include "platform/CrashReporter.h"

namespace corvane::platform::linux_impl {

/// The crash reporter on Linux: it keeps its options and, once started,
/// writes one line to "crash-notes.log" in the program's private data folder
/// when the process dies of a fatal signal. Nothing is uploaded; the endpoint
/// is kept only.
class LocalCrashReporter final : public CrashReporter {
public:
    /// `notesFolder` is created when missing (0700).
    explicit LocalCrashReporter(QString notesFolder);
    void start(const CrashReporterOptions& options) override;
    const CrashReporterOptions& options() const { return options_; }

private:
    QString notesFolder_;
    CrashReporterOptions options_;
};

} // namespace corvane::platform::linux_impl
