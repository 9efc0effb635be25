/*
 * Implements `Pasteboard` on the system clipboard through `QClipboard`. Every method first asserts
 * that it runs on the main thread.
 */
#include "ClipboardPasteboard.h"

#include "../Queues.h"

#include <QClipboard>
#include <QGuiApplication>

namespace corvane::platform::linux_impl {

void ClipboardPasteboard::clearContents() {
    assertMainThread("Pasteboard::clearContents");
    QGuiApplication::clipboard()->clear();
}

void ClipboardPasteboard::setString(const QString& text) {
    assertMainThread("Pasteboard::setString");
    QGuiApplication::clipboard()->setText(text);
}

std::optional<QString> ClipboardPasteboard::string() const {
    assertMainThread("Pasteboard::string");
    const QString text = QGuiApplication::clipboard()->text();
    // Only a null string becomes none; an empty but non-null text is returned as it is.
    if (text.isNull())
        return std::nullopt;
    return text;
}

} // namespace corvane::platform::linux_impl
