/*
 * Tests the typed settings keys against a test user-defaults store: reading defaults, decoding
 * stored values, writing, registering defaults and observing changes. Each test function gets a
 * fresh TestEnvironment through init and cleanup, so values written in one test never reach the
 * next. readStored turns any key's decoded value back into its stored QVariant, which lets one
 * data table check keys of every type with plain QVariant comparisons. The table rows show, case
 * by case, which stored values a key accepts and which make it fall back to its default.
 */
#include "model/SettingsKeys.h"
#include "platform/Queues.h"
#include "platform/testing/TestEnvironment.h"

#include <QTest>
#include <QThread>
#include <limits>
#include <optional>

using namespace corvane;
using corvane::platform::testing::TestEnvironment;

namespace {

/// Reads the key called `name` and gives the value in its stored form (none:
/// an invalid QVariant), so one table can cover keys of every type.
QVariant readStored(const QString& name) {
    // Value is the decayed return type of read(), so SettingsCodec<Value>::store is the codec for
    // that key's own type and encodes the decoded value again.
    auto stored = [](const auto& key) {
        using Value = std::decay_t<decltype(key.read())>;
        return SettingsCodec<Value>::store(key.read());
    };
// The macro stringizes its argument, so each listed name is compared with the same text as the
// accessor it calls; for example, CORVANE_KEY(showMenuItems) returns
// stored(Settings::showMenuItems()) when name is "showMenuItems".
#define CORVANE_KEY(key)                                                                           \
    if (name == QStringLiteral(#key))                                                              \
        return stored(Settings::key());
    // A name not in this list falls through to qFatal, which aborts the test run instead of
    // returning a value.
    CORVANE_KEY(lastStartupTime)
    CORVANE_KEY(autoActionWithKeyword)
    CORVANE_KEY(isFirstLaunch)
    CORVANE_KEY(commandsLastRunDates)
    CORVANE_KEY(removeTrackingParameters)
    CORVANE_KEY(showBottomToolbar)
    CORVANE_KEY(showBuildInComands)
    CORVANE_KEY(showMenuItems)
    CORVANE_KEY(historyVisibility)
    CORVANE_KEY(visitedHistory)
    CORVANE_KEY(bookmarksVisibility)
    CORVANE_KEY(fuzzySearchBookmarks)
    CORVANE_KEY(bookmarksSource)
    CORVANE_KEY(bookmarkForSafariBookmarksFolder)
#undef CORVANE_KEY
    qFatal("no key %s", qPrintable(name));
}

// Gives integers in the tables the qint64 type explicitly, so id(2) is a 64-bit signed QVariant
// rather than an int.
QVariant id(qint64 value) {
    return QVariant::fromValue(value);
}

} // namespace

// env_ is optional so that each test, and keysRegisterAgainWithNewlyInstalledDefaults partway
// through, can destroy the environment and build a new one.
class SettingsKeysTest : public QObject {
    Q_OBJECT

    std::optional<TestEnvironment> env_;

private slots:
    // Runs before every test function, so each starts with empty user defaults and no registered
    // defaults.
    void init() { env_.emplace(); }
    // Runs after every test function; destroying the environment first keeps two environments from
    // ever existing at once.
    void cleanup() { env_.reset(); }

    // Every key is read before anything is written, so each read must produce the key's built-in
    // default.
    void freshAccountReadsTheDefaults() {
        QVERIFY(!Settings::lastStartupTime().read().has_value());
        QCOMPARE(Settings::autoActionWithKeyword().read(), false);
        QCOMPARE(Settings::isFirstLaunch().read(), true);
        QVERIFY(Settings::commandsLastRunDates().read().isEmpty());
        QCOMPARE(Settings::removeTrackingParameters().read(), true);
        QCOMPARE(Settings::showBottomToolbar().read(), true);
        QCOMPARE(Settings::showBuildInComands().read(), true);
        QCOMPARE(Settings::showMenuItems().read(), true);
        QCOMPARE(Settings::historyVisibility().read(), HistoryVisibility::OnlyInBrowsers);
        QVERIFY(Settings::visitedHistory().read().isEmpty());
        QCOMPARE(Settings::bookmarksVisibility().read(), BookmarksVisibility::Always);
        QCOMPARE(Settings::fuzzySearchBookmarks().read(), true);
        QVERIFY(!Settings::bookmarksSource().read().has_value());
        QVERIFY(!Settings::bookmarkForSafariBookmarksFolder().read().has_value());
        QVERIFY(env_->userDefaults->persistentDomain().isEmpty()); // reading wrote nothing
    }

    // Each row names a key, the raw value put into user defaults, and the stored form expected
    // back from readStored; an invalid QVariant means the key reads as none.
    void storedValuesAreReadOrFallBackToTheDefault_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("read");

        auto row = [](const char* name, const char* key, const QVariant& stored,
                      const QVariant& read) {
            QTest::newRow(name) << QString::fromLatin1(key) << stored << read;
        };
        // The stored form of the historyVisibility default, so rows that expect it show a fallback
        // rather than a decoded value.
        const QVariant onlyInBrowsers = QStringLiteral("Only in Browsers");
        row("history: raw value", "historyVisibility", QVariant("Never"), QVariant("Never"));
        row("history: case name", "historyVisibility", QVariant("OnlyInBrowsers"), onlyInBrowsers);
        row("history: lower case", "historyVisibility", QVariant("only in browsers"),
            onlyInBrowsers);
        // The leading space is not trimmed, so the text matches no raw value and the default is
        // read.
        row("history: padded", "historyVisibility", QVariant(" Never"), onlyInBrowsers);
        // A number is not accepted as an index into the cases; only the exact raw text decodes.
        row("history: number", "historyVisibility", id(2), onlyInBrowsers);
        row("bookmarks: raw value", "bookmarksVisibility", QVariant("Only in Browsers"),
            onlyInBrowsers);
        // bookmarksVisibility falls back to its own default, "Always", which differs from the
        // history key's default.
        row("bookmarks: other text", "bookmarksVisibility", QVariant("Sometimes"),
            QVariant("Always"));

        row("bool: stored", "showMenuItems", QVariant(false), QVariant(false));
        // Each bool row stores the opposite of the key's default, so a fallback is visible:
        // showMenuItems defaults to true, and the text "false" is not a Boolean.
        row("bool: as text", "showMenuItems", QVariant("false"), QVariant(true));
        row("bool: as integer", "showMenuItems", id(0), QVariant(true));
        // autoActionWithKeyword defaults to false, so the real 1.0 is not taken as true.
        row("bool: as real", "autoActionWithKeyword", QVariant(1.0), QVariant(false));
        row("bool: as text YES", "isFirstLaunch", QVariant("NO"), QVariant(true));

        // A browser is stored as its identifier text; an unknown identifier, a different letter
        // case or a non-text value all read as none.
        row("browser: known", "bookmarksSource", QVariant("com.google.Chrome"),
            QVariant("com.google.Chrome"));
        row("browser: unknown", "bookmarksSource", QVariant("com.example.NoBrowser"), QVariant());
        row("browser: other case", "bookmarksSource", QVariant("com.google.chrome"), QVariant());
        row("browser: a Boolean", "bookmarksSource", QVariant(true), QVariant());

        const QDateTime launch(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
        row("date: stored", "lastStartupTime", QVariant(launch), QVariant(launch));
        // A date written as text is not accepted, so the optional key reads as none.
        row("date: as text", "lastStartupTime", QVariant("2024-05-01"), QVariant());
        row("data: stored", "bookmarkForSafariBookmarksFolder", QVariant(QByteArray("grant")),
            QVariant(QByteArray("grant")));
        // Data must be stored as bytes; the same content as text reads as none.
        row("data: as text", "bookmarkForSafariBookmarksFolder", QVariant("grant"), QVariant());

        // Integer 5 comes back as the real 5.0, because the values of this map are decoded as
        // doubles.
        row("run dates: numbers", "commandsLastRunDates",
            QVariant(QVariantMap{{"a", id(5)}, {"b", 7.5}}),
            QVariant(QVariantMap{{"a", 5.0}, {"b", 7.5}}));
        // Non-numeric entries are dropped one at a time while the rest are kept: "x" and true go,
        // "a" stays.
        row("run dates: one text value", "commandsLastRunDates",
            QVariant(QVariantMap{{"a", 1.0}, {"b", "x"}, {"c", true}}),
            QVariant(QVariantMap{{"a", 1.0}}));
        constexpr double infinity = std::numeric_limits<double>::infinity();
        // NaN and both infinities are dropped as well, leaving only the finite entry.
        row("run dates: not finite", "commandsLastRunDates",
            QVariant(QVariantMap{{"a", 1.0},
                                 {"nan", std::numeric_limits<double>::quiet_NaN()},
                                 {"inf", infinity},
                                 {"-inf", -infinity}}),
            QVariant(QVariantMap{{"a", 1.0}}));
        // A list where a map is expected gives the default, an empty map.
        row("run dates: a list", "commandsLastRunDates", QVariant(QVariantList{1.0}),
            QVariant(QVariantMap{}));

        row("visited: ids", "visitedHistory",
            QVariant(QVariantMap{{"com.google.Chrome", QVariantList{id(1), id(2)}}}),
            QVariant(QVariantMap{{"com.google.Chrome", QVariantList{id(1), id(2)}}}));
        // Unlike run dates, one bad id discards the whole map, not just its entry or that list.
        row("visited: a text id", "visitedHistory",
            QVariant(QVariantMap{{"x", QVariantList{id(1), "2"}}}), QVariant(QVariantMap{}));
        row("visited: not a list", "visitedHistory", QVariant(QVariantMap{{"x", id(1)}}),
            QVariant(QVariantMap{}));
        // ~quint64(0) is 18446744073709551615, above the qint64 maximum of 9223372036854775807, so
        // the id fails to decode and the map falls back to empty.
        row("visited: beyond 64 signed bits", "visitedHistory",
            QVariant(QVariantMap{{"x", QVariantList{QVariant::fromValue(~quint64(0))}}}),
            QVariant(QVariantMap{}));
    }

    void storedValuesAreReadOrFallBackToTheDefault() {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, read);
        // The raw value goes straight into user defaults, skipping the codec, so readStored sees
        // exactly the row's stored value.
        env_->userDefaults->setValue(key, stored);
        QCOMPARE(readStored(key), read);
    }

    void writesStoreTheStoredForm() {
        Settings::historyVisibility().write(HistoryVisibility::Never);
        Settings::bookmarksSource().write(Browser::Safari);
        // The braces form a map from browser id to a list of qint64, which is stored as a
        // QVariantMap of qint64 lists and reads back unchanged.
        Settings::visitedHistory().write({{"com.apple.Safari", {42, -1}}});
        const QVariantMap domain = env_->userDefaults->persistentDomain();
        QCOMPARE(domain.value("historyVisibility"), QVariant("Never"));
        QCOMPARE(domain.value("bookmarksSource"), QVariant("com.apple.Safari"));
        QCOMPARE(domain.value("visitedHistory"),
                 QVariant(QVariantMap{{"com.apple.Safari", QVariantList{id(42), id(-1)}}}));
        QCOMPARE(Settings::visitedHistory().read().value("com.apple.Safari"),
                 (QList<qint64>{42, -1}));
    }

    void writingNoneRemovesTheEntry() {
        Settings::bookmarksSource().write(Browser::Chrome);
        Settings::bookmarkForSafariBookmarksFolder().write(QByteArray("grant"));
        Settings::lastStartupTime().write(QDateTime::currentDateTimeUtc());
        // Three writes of present values make three entries in the persistent domain.
        QCOMPARE(env_->userDefaults->persistentDomain().size(), 3);

        Settings::bookmarksSource().write(std::nullopt);
        Settings::bookmarkForSafariBookmarksFolder().write(std::nullopt);
        // An invalid QDateTime is written as no value, so the date key's entry is removed just as
        // nullopt removes the others.
        Settings::lastStartupTime().write(QDateTime()); // an invalid date is no value either
        QVERIFY(env_->userDefaults->persistentDomain().isEmpty());
        QVERIFY(!Settings::bookmarksSource().read().has_value());
    }

    void madeKeysRegisterTheirDefaults() {
        // Touch every key, as the program does over time.
        for (const char* name :
             {"lastStartupTime", "autoActionWithKeyword", "isFirstLaunch", "commandsLastRunDates",
              "removeTrackingParameters", "showBottomToolbar", "showBuildInComands",
              "showMenuItems", "historyVisibility", "visitedHistory", "bookmarksVisibility",
              "fuzzySearchBookmarks", "bookmarksSource", "bookmarkForSafariBookmarksFolder"})
            readStored(QString::fromLatin1(name));

        const QVariantMap expected{
            {"autoActionWithKeyword", false},
            {"isFirstLaunch", true},
            {"commandsLastRunDates", QVariantMap{}},
            {"removeTrackingParameters", true},
            {"showBottomToolbar", true},
            {"showBuildInComands", true},
            {"showMenuItems", true},
            {"historyVisibility", "Only in Browsers"},
            {"visitedHistory", QVariantMap{}},
            {"bookmarksVisibility", "Always"},
            {"fuzzySearchBookmarks", true},
        };
        // The optional keys, whose default is none, register nothing.
        QCOMPARE(env_->userDefaults->registeredDefaults(), expected);
        // The value comes from the registered default, while the persistent domain stays empty.
        QCOMPARE(env_->userDefaults->value("showMenuItems"), QVariant(true));
        QVERIFY(env_->userDefaults->persistentDomain().isEmpty());
    }

    void keysRegisterAgainWithNewlyInstalledDefaults() {
        Settings::showMenuItems().write(false);
        // The write of false went to the old environment, which is destroyed here with its
        // defaults.
        env_.reset();
        env_.emplace(); // new, empty user defaults
        QVERIFY(env_->userDefaults->registeredDefaults().isEmpty());
        // Reading registers the default again in the new store, so value() afterwards also reports
        // true.
        QCOMPARE(Settings::showMenuItems().read(), true); // nothing of the old defaults
        QCOMPARE(env_->userDefaults->value("showMenuItems"), QVariant(true));
    }

    void observationStartsAtOnceFollowsChangesAndEndsWithItsOwner() {
        auto owner = std::make_unique<QObject>();
        QList<bool> seen;
        // The callback is tied to owner; seen is captured by reference and outlives every call.
        Settings::showBottomToolbar().observe(owner.get(), [&](bool value) { seen.append(value); });
        QCOMPARE(seen, QList<bool>{true}); // called at once with the current value

        Settings::showBottomToolbar().write(false);
        QCOMPARE(seen, (QList<bool>{true, false}));
        // Writing another key must not call this key's observer, so seen is unchanged until the
        // removal below.
        Settings::showMenuItems().write(false);               // another key: not reported
        // Removing the stored value reports the default again, which here is true.
        env_->userDefaults->removeValue("showBottomToolbar"); // back to the default
        QCOMPARE(seen, (QList<bool>{true, false, true}));

        // Destroying the owner ends the observation, so the later write adds nothing.
        owner.reset();
        Settings::showBottomToolbar().write(false);
        QCOMPARE(seen.size(), 3);
    }

    void observationOfABackgroundWriteRunsOnTheMainThread() {
        QObject owner;
        QList<HistoryVisibility> seen;
        QList<QThread*> threads;
        Settings::historyVisibility().observe(&owner, [&](HistoryVisibility value) {
            seen.append(value);
            threads.append(QThread::currentThread());
        });
        // The write happens on another thread; the observer must still be called on the main
        // thread.
        platform::runInBackground(
            [] { Settings::historyVisibility().write(HistoryVisibility::Always); });
        // QTRY_COMPARE keeps processing events until seen holds the immediate call and the change
        // call, giving the queued call time to arrive.
        QTRY_COMPARE(seen.size(), 2);
        QCOMPARE(seen.last(), HistoryVisibility::Always);
        QCOMPARE(threads.last(), QCoreApplication::instance()->thread());
    }
};

// Creates a QCoreApplication without a GUI, whose event loop the QTRY checks and the cross-thread
// observation depend on.
QTEST_GUILESS_MAIN(SettingsKeysTest)
#include "tst_settings_keys.moc"
