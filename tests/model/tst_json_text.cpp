#include "model/JsonText.h"
#include "model/SyncStore+Coding.h"

#include <QTest>
#include <cerrno>
#include <csignal>
#include <string>
#include <sys/time.h>

using namespace corvane;
using Json = nlohmann::ordered_json;

namespace {

/// Stands in for the script engine's thread-suspension handler, which leaves
/// `errno` changed behind it.
void clobberErrno(int) {
    errno = EINTR;
}

/// Delivers SIGALRM to this process every 50 µs while it lives.
class ErrnoClobberingTimer final {
public:
    ErrnoClobberingTimer() {
        struct sigaction action {};
        action.sa_handler = clobberErrno;
        sigaction(SIGALRM, &action, &previous_);
        const itimerval every50us{{0, 50}, {0, 50}};
        setitimer(ITIMER_REAL, &every50us, nullptr);
    }
    ~ErrnoClobberingTimer() {
        const itimerval off{};
        setitimer(ITIMER_REAL, &off, nullptr);
        sigaction(SIGALRM, &previous_, nullptr);
    }

private:
    struct sigaction previous_ {};
};

int floatsIn(const Json& list) {
    int floats = 0;
    for (const Json& element : list)
        floats += element.is_number_float() ? 1 : 0;
    return floats;
}

} // namespace

class JsonTextTest : public QObject {
    Q_OBJECT

private slots:
    void readsAsTheLibraryDoes_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("whole numbers")
            << "[0, 1152, -7, 18446744073709551615, -9223372036854775808]";
        QTest::newRow("floats") << "[1.5, 1.0, 1e3, -2E-2, 0.06375]";
        QTest::newRow("beyond 64 bits") << "[18446744073709551616, -9223372036854775809]";
        QTest::newRow("record") << R"({"id": 42, "name": "GG", "nested": [{"x": null}, true]})";
        QTest::newRow("scalar") << "3";
    }
    void readsAsTheLibraryDoes() {
        QFETCH(QString, text);
        const std::string utf8 = text.toStdString();
        const Json expected = Json::parse(utf8);
        const Json read = parseJsonText(utf8);
        QCOMPARE(read.dump(), expected.dump());
        QVERIFY(read == expected); // same types too: 1.0 stays a float, 1 a whole number
    }

    void syntaxErrorsThrowOrGiveADiscardedValue() {
        for (const char* text : {"", "[1,", "{\"a\": 1} trailing", "[01]", "[1.]"}) {
            QVERIFY_THROWS_EXCEPTION(Json::parse_error, parseJsonText(text));
            QVERIFY(parseJsonText(text, false).is_discarded());
        }
    }

    void wholeNumbersStayWholeWhenASignalChangesErrno() {
        std::string text = "[";
        for (int i = 0; i < 300000; ++i)
            text += (i ? "," : "") + std::to_string(1000000 + i);
        text += "]";

        ErrnoClobberingTimer timer;
        // The library's own reader misreads some of them under these signals
        // (which is what this guards against); the whole-number reader never.
        int libraryFloats = 0;
        for (int round = 0; round < 5 && libraryFloats == 0; ++round)
            libraryFloats = floatsIn(Json::parse(text));
        QVERIFY2(libraryFloats > 0, "the signals never hit a number: the case shows nothing");
        for (int round = 0; round < 3; ++round) {
            const Json read = parseJsonText(text);
            QCOMPARE(floatsIn(read), 0);
            QCOMPARE(read.back().get<std::int64_t>(), 1299999);
        }
    }

    // The counted length is the length of the UTF-8 bytes themselves.
    void theUtf8LengthIsThatOfTheBytes() {
        const QString lone = QString(QChar(0xD800)) + u'x';
        for (const QString& text :
             {QString(), QStringLiteral("plain"), QStringLiteral("caf\u00e9 \u4e2d\u6587"),
              QStringLiteral("\U0001F600 and \u0800\u07ff"), lone})
            QCOMPARE(corvane::syncstore::utf8Length(text), text.toUtf8().size());
    }
};

QTEST_GUILESS_MAIN(JsonTextTest)
#include "tst_json_text.moc"
