#pragma once

#include <QString>

namespace corvane::platform {

/// The options the crash reporter is started with.
struct CrashReporterOptions {
    /// Where reports would be sent; kept only, nothing is uploaded.
    QString endpoint;
    bool debug = false;
    bool enableSwizzling = false;
    double tracesSampleRate = 0.0;
    bool enableAutoSessionTracking = false;
    int sessionTrackingIntervalMillis = 0;
    bool enableAppHangTracking = false;
};

/// The crash reporter: keeps local notes of crashes and sessions only.
class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    /// Starts reporting with `options`; returns at once.
    virtual void start(const CrashReporterOptions& options) = 0;
};

} // namespace corvane::platform
