// The favicon caches: where a synchronous lookup answers from, what a download
// leaves in memory and on disk, and when a downloaded icon reaches its row.

#include "browser/FaviconFinder.h"
#include "browser/FaviconWait.h"
#include "platform/testing/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTest>
#include <memory>

using namespace corvane;
using corvane::platform::testing::TestEnvironment;

namespace {

// Encodes a square image of one solid colour in the given format; when the write fails it only
// warns and returns whatever the buffer holds, so callers notice the failure only through their
// own checks.
QByteArray imageBytes(int side, QColor color, const char* format = "png") {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        qWarning("cannot write %s: %s", format, qPrintable(writer.errorString()));
    return bytes;
}

// Lets QCOMPARE treat a missing image as an invalid QSize, so an absent result fails the
// comparison instead of dereferencing an empty optional.
QSize sizeOf(const std::optional<QImage>& image) {
    return image ? image->size() : QSize();
}

/// Owner, group and other bits of a file's permissions (Qt's "user" bits
/// repeat the owner's for the current user).
int modeOf(const QString& path) {
    // Example: an owner-only file reads as ReadOwner, WriteOwner, ReadUser and WriteUser, 0x6600;
    // the mask drops the user bits and leaves 0x6000, which equals kOwnerOnlyFile.
    return int(QFileInfo(path).permissions()) & 0x7077;
}
// The expected masked modes: 0x6000 for a cache file, and 0x7000 for the cache folder, which also
// needs the owner's search bit.
constexpr int kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr int kOwnerOnlyFolder = kOwnerOnlyFile | QFileDevice::ExeOwner;

} // namespace

class FaviconFinderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    /// A fresh finder per test, as at launch.
    std::unique_ptr<FaviconFinder> finder;

    // Builds a path inside the finder's own folder, so tests can place or remove files exactly
    // where cachedFavicon reads them; the finder must already exist, which init ensures.
    QString cacheFile(const QString& name) const {
        return finder->faviconDirectory() + QLatin1Char('/') + name;
    }

    /// Runs `download` and waits (bounded) for its answer.
    std::optional<QImage> downloaded(const QString& url, const QString& identifier) {
        // The flag, not the optional, shows whether the callback ran, since a failed download
        // answers with an empty optional.
        bool answered = false;
        std::optional<QImage> result;
        finder->download(url, identifier, [&](std::optional<QImage> icon) {
            answered = true;
            result = std::move(icon);
        });
        // On timeout this only warns and returns the empty result, so a hung download shows up as
        // the caller's failed check.
        if (!QTest::qWaitFor([&] { return answered; }, 5000))
            qWarning("download of %s did not answer", qPrintable(url));
        return result;
    }

private slots:
    // The environment is built before the finder and destroyed after it in cleanup, so each finder
    // runs against the test's paths and doubles and starts with empty memory caches.
    void init() {
        env = std::make_unique<TestEnvironment>();
        finder = std::make_unique<FaviconFinder>();
    }

    void cleanup() {
        finder.reset();
        env.reset();
    }

    void theCacheFolderIsPrivateAndMadeSilently() {
        // The lookup is made twice: the second finds the folder already made and must stay just as
        // silent, which the output check below covers.
        QVERIFY(!finder->cachedFavicon(QStringLiteral("nothing.example")));
        QVERIFY(!finder->cachedFavicon(QStringLiteral("nothing.example")));
        const QString folder = env->paths->appCacheDirectory() + QStringLiteral("/favicons");
        QCOMPARE(finder->faviconDirectory(), folder);
        QCOMPARE(modeOf(folder), kOwnerOnlyFolder);
        QCOMPARE(env->output->lines(), QStringList{}); // nothing for the user to act on
    }

    void lookupAnswersFromMemoryThenTheSearchEngineImageThenTheFile() {
        // A file as an earlier launch left it: read, resized and kept in memory.
        {
            QFile file(cacheFile(QStringLiteral("docs.example.png")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(imageBytes(64, Qt::red));
        }
        // A 64-pixel file comes back scaled to 30 by 30, the size every answer in these tests has.
        QCOMPARE(sizeOf(finder->cachedFavicon(QStringLiteral("docs.example"))), QSize(30, 30));
        // With the file gone, only memory can supply the next answer.
        QVERIFY(QFile::remove(cacheFile(QStringLiteral("docs.example.png"))));
        const auto fromMemory = finder->cachedFavicon(QStringLiteral("docs.example"));
        QCOMPARE(sizeOf(fromMemory), QSize(30, 30));
        QCOMPARE(fromMemory->pixelColor(15, 15), QColor(Qt::red));

        // The search engine's hosts always show the fixed image, file or not.
        {
            QFile file(cacheFile(QStringLiteral("www.google.com.png")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(imageBytes(16, Qt::green));
        }
        const auto engine = finder->cachedFavicon(QStringLiteral("www.google.com"));
        QVERIFY(engine);
        // The fixed image comes back even though a green file lies under the host's name, so this
        // case is decided before any file is read.
        QCOMPARE(*engine, FaviconFinder::googleFaviconImage());
        QCOMPARE(engine->deviceIndependentSize(), QSizeF(30, 30));
        // The match is exact, case included: the same host with one capital letter has no file and
        // gets nothing.
        QVERIFY(!finder->cachedFavicon(QStringLiteral("www.Google.com")));

        // A file that is no image gives nothing.
        {
            QFile file(cacheFile(QStringLiteral("broken.example.png")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not an image");
        }
        QVERIFY(!finder->cachedFavicon(QStringLiteral("broken.example")));
    }

    void aDownloadFillsBothCaches_data() {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << QByteArray("png");
        // The ico row is added only where the Qt image plugins can write that format, since
        // imageBytes needs a writer for it.
        if (QImageWriter::supportedImageFormats().contains("ico"))
            QTest::newRow("ico") << QByteArray("ico");
    }

    void aDownloadFillsBothCaches() {
        QFETCH(QByteArray, format);
        const QString url = QStringLiteral("https://docs.example:8443/guide?page=2");
        env->linkMetadata->setIcon(url, imageBytes(48, Qt::blue, format.constData()));

        // One request is made, for the full page URL rather than the identifier, and the answer
        // comes back scaled to 30 by 30.
        QCOMPARE(sizeOf(downloaded(url, QStringLiteral("docs.example:8443"))), QSize(30, 30));
        QCOMPARE(env->linkMetadata->requested, QStringList{url});

        // Stored under the sanitised name, owner-only, at the delivered size.
        const QString file = cacheFile(QStringLiteral("docs.example_8443.png"));
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(modeOf(file), kOwnerOnlyFile);
        // The file keeps the delivered 48-pixel image; only the copy in memory is scaled.
        QCOMPARE(QImage(file).size(), QSize(48, 48));

        // Answered from memory from now on.
        QVERIFY(QFile::remove(file));
        QCOMPARE(sizeOf(finder->cachedFavicon(QStringLiteral("docs.example:8443"))), QSize(30, 30));
    }

    void aFailedIdentifierIsNotTriedAgain_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("no icon") << QByteArray();
        QTest::newRow("not an image") << QByteArray("<html>no icon here</html>");
    }

    // Both rows end the same way: an empty answer, with no icon set, and bytes that do not decode
    // each count as a failure for the identifier.
    void aFailedIdentifierIsNotTriedAgain() {
        QFETCH(QByteArray, answer);
        const QString url = QStringLiteral("https://plain.example/");
        if (!answer.isEmpty())
            env->linkMetadata->setIcon(url, answer);
        QVERIFY(!downloaded(url, QStringLiteral("plain.example")));

        env->linkMetadata->setIcon(url, imageBytes(16, Qt::blue));
        // A valid icon is available now, yet this call answers nothing and makes no request, as
        // the count of one shows, and no file is written.
        QVERIFY(!downloaded(url, QStringLiteral("plain.example")));
        QCOMPARE(env->linkMetadata->requested.size(), 1);
        QVERIFY(!QFileInfo::exists(cacheFile(QStringLiteral("plain.example.png"))));
    }

    void aSecondRequestWhileDownloadingAnswersNoneAtOnce() {
        const QString url = QStringLiteral("https://busy.example/a");
        env->linkMetadata->setIcon(url, imageBytes(16, Qt::blue));
        // Holding answers keeps the first download in flight until releaseAnswers, so the second
        // call meets an identifier that is still busy.
        env->linkMetadata->holdAnswers = true;

        std::optional<QImage> first;
        bool firstAnswered = false;
        finder->download(url, QStringLiteral("busy.example"), [&](std::optional<QImage> icon) {
            firstAnswered = true;
            first = icon;
        });
        // A different URL under the same identifier answers empty at once, without a second
        // request.
        QVERIFY(
            !downloaded(QStringLiteral("https://busy.example/b"), QStringLiteral("busy.example")));
        QCOMPARE(env->linkMetadata->requested.size(), 1);

        // Releasing the single held answer still brings the first callback its scaled icon.
        QCOMPARE(env->linkMetadata->releaseAnswers(), 1);
        QVERIFY(QTest::qWaitFor([&] { return firstAnswered; }, 5000));
        QCOMPARE(sizeOf(first), QSize(30, 30));
    }

    void aLateIconReachesOnlyTheRowStillWaitingForIt() {
        const QString url = QStringLiteral("https://late.example/");
        env->linkMetadata->setIcon(url, imageBytes(16, Qt::blue));
        env->linkMetadata->holdAnswers = true;

        FaviconWait reused;
        FaviconWait waiting;
        auto gone = std::make_unique<FaviconWait>();
        int appliedToReused = 0;
        int appliedToWaiting = 0;
        int appliedToGone = 0;
        // Each FaviconWait stands for a row; begin gives the token passed to download, and the
        // test expects a later begin or the wait's destruction to stop delivery to that row.
        finder->download(url, reused.begin(QStringLiteral("late.example")),
                         [&](const QImage&) { ++appliedToReused; });
        finder->download(url, waiting.begin(QStringLiteral("late2.example")),
                         [&](const QImage&) { ++appliedToWaiting; });
        finder->download(url, gone->begin(QStringLiteral("late3.example")),
                         [&](const QImage&) { ++appliedToGone; });
        reused.begin(QStringLiteral("other.example")); // the row now shows another site
        gone.reset();                                  // the row is gone

        QCOMPARE(env->linkMetadata->releaseAnswers(), 3);
        QVERIFY(QTest::qWaitFor([&] { return appliedToWaiting == 1; }, 5000));
        // A short extra wait gives any late delivery to the stale rows time to arrive before they
        // are checked as zero.
        QTest::qWait(20);
        QCOMPARE(appliedToReused, 0);
        QCOMPARE(appliedToGone, 0);
        // The caches are filled whether or not a row still waits.
        QVERIFY(finder->cachedFavicon(QStringLiteral("late.example")));
        QVERIFY(finder->cachedFavicon(QStringLiteral("late3.example")));
    }
};

QTEST_GUILESS_MAIN(FaviconFinderTest)
#include "tst_favicon_finder.moc"
