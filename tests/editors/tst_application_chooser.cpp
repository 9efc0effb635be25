/*
 * Tests ApplicationChooser, which writes a chosen application into a SelectApp. The chooser looks
 * applications up through a DesktopApplicationDirectory that reads .desktop files from a temporary
 * data folder under the de_DE locale. A FakeWorkspace installs only the Editor entry, under the id
 * org.example.Editor. Each test checks what choose, load and resetLater leave in the SelectApp.
 */
#include "editors/ApplicationChooser.h"
#include "model/AppleScriptCommand.h"
#include "model/SelectApp.h"
#include "platform/linux/DesktopApplicationDirectory.h"
#include "platform/testing/FakeWorkspace.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using corvane::platform::linux_impl::DesktopApplicationDirectory;
using corvane::platform::testing::FakeWorkspace;

/// The chooser over real desktop files in a temporary data folder.
class ApplicationChooserTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function, so each test gets a fresh workspace, directory and chooser.
    // The temporary folder lives as long as the test object, so files written by earlier tests
    // stay and are rewritten here.
    void init() {
        QVERIFY(data_.isValid());
        QVERIFY(QDir(data_.path()).mkpath(QStringLiteral("applications")));
        // With the de_DE locale, the directory should take Name[de], so the tests expect the name
        // Bearbeiter rather than Editor.
        writeEntry(
            QStringLiteral("org.example.Editor.desktop"),
            "[Desktop Entry]\nType=Application\nName=Editor\nName[de]=Bearbeiter\nExec=editor\n");
        // A Type=Link entry is not an application, so choosing it must be refused.
        writeEntry(QStringLiteral("notes.desktop"),
                   "[Desktop Entry]\nType=Link\nName=Notes\nURL=https://example.com\n");
        workspace_ = std::make_unique<FakeWorkspace>();
        workspace_->install(QStringLiteral("org.example.Editor.desktop"),
                            QStringLiteral("org.example.Editor"));
        directory_ = std::make_unique<DesktopApplicationDirectory>(
            *workspace_, QStringList{data_.path()}, QStringLiteral("de_DE"));
        chooser_ = std::make_unique<ApplicationChooser>(chosen_, *directory_);
        chooser_->reset();
    }

    void choosingAnApplicationEntryTakesItsIdAndLocalisedName() {
        // The spy checks that one choice emits exactly one bundleIdentifierChanged.
        QSignalSpy identifiers(&chosen_, &SelectApp::bundleIdentifierChanged);
        QVERIFY(chooser_->choose(entryPath(QStringLiteral("org.example.Editor.desktop"))));
        QCOMPARE(chosen_.bundleIdentifier(), QStringLiteral("org.example.Editor"));
        QCOMPARE(chosen_.appName(), QStringLiteral("Bearbeiter"));
        QCOMPARE(identifiers.size(), 1);
    }

    void choosingSomethingElseChangesNothing_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("a link entry") << "notes.desktop";
        QTest::newRow("no such file") << "missing.desktop";
        QTest::newRow("a plain document") << "readme.txt";
    }
    // Each row first chooses Editor, then offers the row's file. choose must return false and
    // leave the earlier identifier and name in place.
    void choosingSomethingElseChangesNothing() {
        QFETCH(QString, file);
        // Written on every row so that the plain-document row finds a real file; the other rows
        // ignore it.
        writeEntry(QStringLiteral("readme.txt"), "hello");
        chooser_->choose(entryPath(QStringLiteral("org.example.Editor.desktop")));
        QVERIFY(!chooser_->choose(entryPath(file)));
        QCOMPARE(chosen_.bundleIdentifier(), QStringLiteral("org.example.Editor"));
        QCOMPARE(chosen_.appName(), QStringLiteral("Bearbeiter"));
    }

    void loadingShowsTheCommandsApplication() {
        chooser_->load(commandFor(QStringLiteral("org.example.Editor")));
        QCOMPARE(chosen_.bundleIdentifier(), QStringLiteral("org.example.Editor"));
        QCOMPARE(chosen_.appName(), QStringLiteral("Bearbeiter"));
    }

    void loadingAnUnknownApplicationClearsTheShownName_data() {
        QTest::addColumn<QString>("identifier");
        QTest::newRow("not installed") << "org.example.Gone";
        QTest::newRow("none") << "";
    }
    // load still stores an identifier it cannot resolve, including the empty one, but clears the
    // shown name to std::nullopt.
    void loadingAnUnknownApplicationClearsTheShownName() {
        QFETCH(QString, identifier);
        chooser_->load(commandFor(QStringLiteral("org.example.Editor")));
        chooser_->load(commandFor(identifier));
        QCOMPARE(chosen_.bundleIdentifier(), identifier);
        QCOMPARE(chosen_.appName(), std::nullopt);
    }

    // A pending reset clears a loaded chooser once its delay passes, and QTRY polls until it has.
    // In the second half, choosing after resetLater must keep the reset from clearing. The qWait
    // gives the pending reset time to fire, as it did in the first half.
    void aLateResetOnlyClearsAnUntouchedChooser() {
        chooser_->load(commandFor(QStringLiteral("org.example.Editor")));
        chooser_->resetLater(0.05);
        QTRY_COMPARE(chosen_.bundleIdentifier(), QString());

        chooser_->resetLater(0.05);
        chooser_->choose(entryPath(QStringLiteral("org.example.Editor.desktop")));
        QTest::qWait(200);
        QCOMPARE(chosen_.bundleIdentifier(), QStringLiteral("org.example.Editor"));
    }

private:
    QString entryPath(const QString& name) const {
        return QDir(data_.path()).filePath(QStringLiteral("applications/") + name);
    }
    void writeEntry(const QString& name, const QByteArray& text) {
        QFile file(entryPath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Only requiredAppIdentifier is set, since it is the field load reads here.
    static AppleScriptCommand commandFor(const QString& identifier) {
        AppleScriptCommand command;
        command.requiredAppIdentifier = identifier;
        return command;
    }

    QTemporaryDir data_;
    SelectApp chosen_;
    std::unique_ptr<FakeWorkspace> workspace_;
    std::unique_ptr<DesktopApplicationDirectory> directory_;
    std::unique_ptr<ApplicationChooser> chooser_;
};

// Runs the tests with a non-GUI application object, since these tests show no widgets.
QTEST_GUILESS_MAIN(ApplicationChooserTest)
#include "tst_application_chooser.moc"
