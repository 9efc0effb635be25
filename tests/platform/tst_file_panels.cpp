// The desktop's file panels for command files: where they open (the folder
// last chosen, else Downloads when it exists, else home) and the file types
// they offer (JSON first).
#include "fixtures/TestHelpers.h"
#include "platform/linux/QtFilePanels.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

using namespace corvane::platform;
using namespace corvane::platform::linux_impl;

namespace {

/// A home folder of the test's own, with or without a Downloads folder.
struct Home {
    explicit Home(bool withDownloads) {
        previous = qgetenv("HOME");
        qputenv("HOME", root.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME"); // user-dirs.dirs is not read from elsewhere
        if (withDownloads)
            QDir(root.path()).mkpath(QStringLiteral("Downloads"));
    }
    ~Home() { qputenv("HOME", previous); }
    QString path() const { return root.path(); }
    QTemporaryDir root;
    QByteArray previous;
};

QString folderOf(const QFileDialog& dialog) {
    return QDir(dialog.directory()).canonicalPath();
}

} // namespace

class FilePanelsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Qt's own panel, the same one on every desktop the tests run on.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    void aFirstPanelOpensInDownloadsElseHome_data() {
        QTest::addColumn<bool>("withDownloads");
        QTest::newRow("no Downloads folder") << false;
        QTest::newRow("a Downloads folder") << true;
    }
    void aFirstPanelOpensInDownloadsElseHome() {
        QFETCH(bool, withDownloads);
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        {
            Home home(withDownloads);
            const QString expected =
                QDir(withDownloads ? home.path() + "/Downloads" : home.path()).canonicalPath();
            QtFilePanels panels;
            QCOMPARE(QDir(panels.startFolder()).canonicalPath(), expected);
            std::unique_ptr<QFileDialog> save(panels.makeSaveDialog({"list.json"}, nullptr));
            std::unique_ptr<QFileDialog> open(panels.makeOpenDialog({"Import Commands"}));
            for (QFileDialog* dialog : {save.get(), open.get()}) {
                QCOMPARE(folderOf(*dialog), expected); // never the working folder
                // JSON first and chosen; every file second.
                const QStringList filters = dialog->nameFilters();
                QCOMPARE(filters.size(), 2);
                QVERIFY2(filters.first().contains("*.json"), qPrintable(filters.first()));
                QVERIFY2(filters.last().contains("(*)"), qPrintable(filters.last()));
                QCOMPARE(dialog->selectedNameFilter(), filters.first());
            }
        }
        qputenv("XDG_CONFIG_HOME", config);
    }

    // Once a file is chosen in either panel, both open in its folder.
    void panelsOpenInTheFolderLastChosen() {
        Home home(true);
        QtFilePanels panels;
        const QString elsewhere = home.path() + "/commands/shared";
        QVERIFY(QDir().mkpath(elsewhere));
        const QString chosen = elsewhere + "/search-commands.json";

        std::optional<QString> answered;
        panels.beginSaveSheet({"search-commands.json"}, nullptr,
                              [&answered](const std::optional<QString>& path) { answered = path; });
        QFileDialog* dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QFileDialog*>(widget))
                dialog = found;
        QVERIFY(dialog);
        dialog->selectFile(chosen);
        QMetaObject::invokeMethod(dialog, "accept"); // as the Save button does
        QTRY_VERIFY(answered.has_value());
        QCOMPARE(*answered, chosen);

        QCOMPARE(QDir(panels.startFolder()).canonicalPath(), QDir(elsewhere).canonicalPath());
        std::unique_ptr<QFileDialog> open(panels.makeOpenDialog({}));
        QCOMPARE(folderOf(*open), QDir(elsewhere).canonicalPath());

        // A folder that has gone since is not offered.
        QVERIFY(QDir(home.path() + "/commands").removeRecursively());
        QCOMPARE(QDir(panels.startFolder()).canonicalPath(),
                 QDir(home.path() + "/Downloads").canonicalPath());
    }
};

QTEST_MAIN(FilePanelsTest)
#include "tst_file_panels.moc"
