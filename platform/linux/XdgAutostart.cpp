/*
 * Writes or removes an XDG autostart desktop entry so the program starts at login. entryText
 * builds the entry's Exec line from the executable and arguments, each passed through
 * quoteExecArgument. setEnabled makes the folder and replaces the file atomically, or removes it.
 * isEnabled only checks that a file exists at entryPath, so any file there counts as enabled
 * whatever it holds.
 */
#include "platform/linux/XdgAutostart.h"

#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace corvane::platform::linux_impl {

XdgAutostart::XdgAutostart(QString autostartFolder, QString executable, QStringList arguments,
                           QString fileName)
    : folder_(std::move(autostartFolder))
    , executable_(std::move(executable))
    , arguments_(std::move(arguments))
    , fileName_(std::move(fileName)) {}

QString XdgAutostart::defaultFolder() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is treated like an unset one and falls back to ~/.config under
    // the home folder.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

QString XdgAutostart::entryPath() const {
    return QDir(folder_).filePath(fileName_);
}

QString XdgAutostart::quoteExecArgument(const QString& argument) {
    // Reserved characters of the desktop-entry Exec key force quoting.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument must be quoted, or it would vanish from the Exec line; "" is written as a
    // pair of double quotes.
    bool needsQuotes = argument.isEmpty();
    for (QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString quoted;
    if (needsQuotes) {
        quoted += u'"';
        for (QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        quoted += u'"';
    } else {
        quoted = argument;
    }
    // The Exec value is a key-file string: its backslashes are escapes too, and
    // "%" starts a field code.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return quoted;
}

QString XdgAutostart::entryText() const {
    QStringList exec{quoteExecArgument(executable_)};
    for (const QString& argument : arguments_)
        exec.append(quoteExecArgument(argument));
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Corvane\n"
                          "Comment=A command palette for your browsers\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(exec.join(u' '));
}

bool XdgAutostart::isEnabled() const {
    return QFile::exists(entryPath());
}

// The General pane shows these failures: their texts are in the application's
// catalogue (context "Corvane").
std::optional<QString> XdgAutostart::setEnabled(bool enabled) {
    if (!enabled) {
        // Disabling when no entry exists succeeds; only a failed removal of an existing file is
        // reported.
        if (QFile::exists(entryPath()) && !QFile::remove(entryPath()))
            return QCoreApplication::translate("Corvane", "Could not remove %1.").arg(entryPath());
        return std::nullopt;
    }
    // mkpath also succeeds when the folder already exists, so re-enabling only rewrites the file.
    if (!QDir().mkpath(folder_))
        return QCoreApplication::translate("Corvane", "Could not create %1.").arg(folder_);
    QString error;
    if (!AtomicFile::replace(entryPath(), entryText().toUtf8(), AtomicFile::Access::Shared, &error))
        return QCoreApplication::translate("Corvane", "Could not write %1: %2.")
            .arg(entryPath(), error);
    return std::nullopt;
}

} // namespace corvane::platform::linux_impl
