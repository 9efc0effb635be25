#pragma once

#include "model/Browser.h"

#include <QString>

namespace corvane {

class HistoryConnections;

/// Page titles from a browser's history, for tabs whose session entry holds no
/// title: the title of the latest titled visit of exactly that URL, read from
/// the history snapshot the program keeps (`HistoryConnections`). Only the
/// Chromium-like browsers are asked. Any thread (the connections are
/// full-mutex).
class HistoryPageTitles final {
public:
    explicit HistoryPageTitles(HistoryConnections& connections);

    /// The title for `url`; empty when the history has none, or cannot be read.
    QString titleFor(Browser browser, const QString& url) const;

private:
    HistoryConnections& connections_;
};

} // namespace corvane
