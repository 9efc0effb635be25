// Desktop key files: the same bytes read as a desktop entry (with its Exec
// line turned into a command line) and as a "mimeapps.list".

#include "FuzzInput.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/MimeAppsDefaults.h"

using namespace corvane;
using namespace corvane::platform::linux_impl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString entryPath = fuzz::scratchFile(QStringLiteral("entry.desktop"), bytes);
    if (const std::optional<DesktopEntry> entry =
            DesktopEntry::read(entryPath, QStringLiteral("de_DE"))) {
        entry->isAvailableApplication();
        if (const auto command =
                DesktopEntry::commandLine(entry->exec, QStringLiteral("https://a.example/?q=%u x")))
            fuzz::expect(!command->isEmpty());
    }
    fuzz::scratchFile(QStringLiteral("mimeapps.list"), bytes);
    const MimeAppsDefaults defaults({fuzz::scratchFolder().path()}, {}, {QStringLiteral("GNOME")});
    for (const QStringList& ids : defaults.candidates(QStringList{
             QStringLiteral("x-scheme-handler/https"), QStringLiteral("x-scheme-handler/http")}))
        fuzz::expect(QSet<QString>(ids.begin(), ids.end()).size() == ids.size());
    return 0;
}
