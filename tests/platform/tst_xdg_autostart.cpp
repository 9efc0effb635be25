// The launch-at-login entry: an XDG autostart desktop file whose Exec line
// keeps awkward executable paths and arguments intact, checked by the
// reference validator (desktop-file-validate) and by reading the line back.
#include "platform/linux/XdgAutostart.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using corvane::platform::linux_impl::XdgAutostart;

namespace {

/// The desktop-entry unquoting of an Exec value that has already been read as
/// a key-file string: words split on spaces, double quotes grouping, a
/// backslash inside quotes escaping the next character.
QStringList splitExec(const QString& exec) {
    QStringList words;
    QString word;
    bool quoted = false, inWord = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == u'\\' && i + 1 < exec.size())
                word += exec.at(++i);
            else if (c == u'"')
                quoted = false;
            else
                word += c;
        } else if (c == u'"') {
            quoted = inWord = true;
        } else if (c == u' ') {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

/// The key-file string level: "\\" is one backslash, "%%" one percent sign.
QString readKeyFileValue(QString value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) == u'\\' && i + 1 < value.size() && value.at(i + 1) == u'\\')
            ++i;
        else if (value.at(i) == u'%' && i + 1 < value.size() && value.at(i + 1) == u'%')
            ++i;
        out += value.at(i);
    }
    return out;
}

QString execLine(const QString& entry) {
    for (const QString& line : entry.split(u'\n'))
        if (line.startsWith("Exec="))
            return line.mid(5);
    return {};
}

} // namespace

class XdgAutostartTest : public QObject {
    Q_OBJECT

private slots:
    void entryIsValidAndRunsTheExecutable_data() {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("plain") << "/usr/bin/corvane" << QStringList{"--hidden"};
        QTest::newRow("spaces") << "/opt/My Apps/corvane" << QStringList{};
        QTest::newRow("shell characters")
            << "/home/a$b/`x`/corvane" << QStringList{"--name=\"quoted\"", "a;b&c"};
        QTest::newRow("backslash and percent")
            << "/tmp/back\\slash 100%/corvane" << QStringList{"%f"};
    }
    void entryIsValidAndRunsTheExecutable() {
        QFETCH(QString, executable);
        QFETCH(QStringList, arguments);
        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        if (validator.isEmpty())
            QFAIL("desktop-file-validate is not installed (scripts/setup installs "
                  "desktop-file-utils)");
        QTemporaryDir folder;
        XdgAutostart autostart(folder.path() + "/autostart", executable, arguments);
        QVERIFY(!autostart.isEnabled());
        QCOMPARE(autostart.setEnabled(true), std::nullopt);
        QVERIFY(autostart.isEnabled());

        QProcess validate;
        validate.start(validator, {autostart.entryPath()});
        QVERIFY(validate.waitForFinished(10000));
        const QString complaints = QString::fromLocal8Bit(validate.readAllStandardOutput() +
                                                          validate.readAllStandardError());
        QVERIFY2(validate.exitCode() == 0 && !complaints.contains("error"), qPrintable(complaints));

        QFile file(autostart.entryPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString exec = execLine(QString::fromUtf8(file.readAll()));
        QCOMPARE(splitExec(readKeyFileValue(exec)), QStringList{executable} + arguments);

        QCOMPARE(autostart.setEnabled(false), std::nullopt);
        QVERIFY(!autostart.isEnabled());
        QCOMPARE(autostart.setEnabled(false), std::nullopt); // already off: not a failure
    }

    void unwritableFolderIsReported() {
        QTemporaryDir folder;
        QFile blocker(folder.path() + "/autostart");
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        XdgAutostart autostart(folder.path() + "/autostart", "/usr/bin/corvane", {});
        QVERIFY(autostart.setEnabled(true).has_value());
        QVERIFY(!autostart.isEnabled());
    }
};

QTEST_GUILESS_MAIN(XdgAutostartTest)
#include "tst_xdg_autostart.moc"
