#pragma once

#include "platform/LoginItem.h"

#include <QString>
#include <QStringList>

namespace corvane::platform::linux_impl {

/// Starting at login through an XDG autostart entry: a desktop file named
/// after the program in "$XDG_CONFIG_HOME/autostart" (default ~/.config).
/// The entry runs the program's executable with the given arguments.
class XdgAutostart final : public LoginItem {
public:
    /// `autostartFolder` holds the entry; `executable` and `arguments` make its
    /// Exec line; `fileName` is the entry's name ("corvane.desktop").
    XdgAutostart(QString autostartFolder, QString executable, QStringList arguments,
                 QString fileName = QStringLiteral("corvane.desktop"));

    /// "$XDG_CONFIG_HOME/autostart", or "~/.config/autostart".
    static QString defaultFolder();

    bool isEnabled() const override;
    std::optional<QString> setEnabled(bool enabled) override;

    /// The full path of the entry.
    QString entryPath() const;
    /// The entry's text.
    QString entryText() const;

    /// One argument quoted for an Exec line: plain when it needs no quoting,
    /// otherwise in double quotes with `"`, `` ` ``, `$` and `\` escaped by a
    /// backslash, and then every backslash and "%" doubled for the key-file
    /// string level.
    static QString quoteExecArgument(const QString& argument);

private:
    QString folder_;
    QString executable_;
    QStringList arguments_;
    QString fileName_;
};

} // namespace corvane::platform::linux_impl
