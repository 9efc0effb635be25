#pragma once

#include "../WebHandlerApplications.h"

namespace corvane::platform::testing {

/// Answers with the list the test gave, and counts how often it was asked.
class FakeWebHandlerApplications final : public WebHandlerApplications {
public:
    QList<WebHandlerApplication> applicationsOpeningHttps() const override {
        ++queries_;
        return applications;
    }
    int queryCount() const { return queries_; }

    QList<WebHandlerApplication> applications;

private:
    mutable int queries_ = 0;
};

} // namespace corvane::platform::testing
