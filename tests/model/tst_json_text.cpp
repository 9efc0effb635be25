#include "fixtures/JsonTrees.h"
#include "model/JsonText.h"
#include "model/SyncStore+Coding.h"

#include <QTest>
#include <cerrno>
#include <csignal>
#include <random>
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

/// Random JSON texts in which names repeat: objects of up to 40 members (so
/// past the handful that is searched rather than indexed) named from a pool of
/// 30, some written with escapes, nested arrays and objects, and numbers of
/// every kind the parser tells apart.
class RandomJsonText {
public:
    explicit RandomJsonText(unsigned seed)
        : random_(seed) {}

    std::string next() { return value(0); }

private:
    std::string value(int depth) {
        switch (pick(depth < 5 ? 7 : 4)) {
        case 0:
            return pickFrom({"null", "true", "false"});
        case 1:
            return pickFrom({"0", "-0", "1152", "-7", "18446744073709551615",
                             "18446744073709551616", "-9223372036854775808", "-9223372036854775809",
                             "1.5", "1.0", "1e3", "-2E-2", "0.06375",
                             "123456789012345678901234567890"});
        case 2:
        case 3:
            return '"' + name() + '"';
        case 4:
        case 5:
            return object(depth);
        default:
            return array(depth);
        }
    }
    std::string object(int depth) {
        std::string text = "{";
        const int members = pick(2) == 0 ? pick(6) : pick(41);
        for (int i = 0; i < members; ++i)
            text += (i ? "," : "") + ('"' + name() + "\":" + value(depth + 1));
        return text + '}';
    }
    std::string array(int depth) {
        std::string text = "[";
        const int elements = pick(8);
        for (int i = 0; i < elements; ++i)
            text += (i ? "," : "") + value(depth + 1);
        return text + ']';
    }
    // One of 30 names, some the same once read: "a" and "\u0061", "café"
    // and "caf\u00e9".
    std::string name() {
        const int index = pick(30);
        if (index < 26)
            return std::string(1, char('a' + index));
        return pickFrom({"", "\\u0061", "caf\xc3\xa9", "caf\\u00e9"});
    }
    std::string pickFrom(std::initializer_list<const char*> choices) {
        return *(choices.begin() + pick(int(choices.size())));
    }
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

    std::mt19937 random_;
};

/// An object of `count` members named "m0", "m1", ... with whole numbers.
std::string membersNamed(int count, int firstValue = 0) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text +=
            (i ? "," : "") + ("\"m" + std::to_string(i) + "\":" + std::to_string(firstValue + i));
    return text;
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

    // The tree is the library's own, whatever the shape: repeated names keep
    // their first place and take their last value, in an object of a few
    // members and in one past the handful that is indexed, nested or not.
    void theTreeIsTheLibrarysTree_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("a repeated name") << QByteArray(R"({"a":1,"b":2,"a":3})");
        QTest::newRow("an empty name, repeated") << QByteArray(R"({"":1,"b":2,"":[3]})");
        QTest::newRow("a name repeated in escapes") << QByteArray(R"({"a":1,"\u0061":2})");
        const std::string wide = membersNamed(40);
        QTest::newRow("names repeated past the index") << QByteArray::fromStdString(
            "{" + wide + ",\"m3\":\"again\",\"m30\":{\"x\":1}," + membersNamed(40, 100) + "}");
        QTest::newRow("the repeated name takes another kind of value")
            << QByteArray::fromStdString("{" + wide + R"(,"m20":[1,{"m20":2}],"m20":null})");
        QTest::newRow("indexed objects inside indexed objects")
            << QByteArray::fromStdString("{" + wide + ",\"in\":{" + wide + ",\"in\":[{" + wide +
                                         "}]},\"m1\":{\"m1\":1}," + membersNamed(20, 7) + "}");
        QTest::newRow("a wide object at the root of an array")
            << QByteArray::fromStdString("[{" + wide + "},{" + wide + ",\"m0\":true}]");
        QTest::newRow("numbers") << QByteArray(
            "[0,-0,1152,-7,18446744073709551615,18446744073709551616,1.0,1e3,-2E-2]");
        QTest::newRow("a scalar") << QByteArray(R"("text")");

        RandomJsonText random(20240501);
        for (int i = 0; i < 300; ++i)
            QTest::addRow("random %d", i) << QByteArray::fromStdString(random.next());
    }
    void theTreeIsTheLibrarysTree() {
        QFETCH(QByteArray, text);
        const std::string utf8 = text.toStdString();
        const Json expected = Json::parse(utf8);
        QVERIFY(corvane::testing::sameJsonTree(parseJsonText(utf8), expected));
        const JsonTextRead read = readJsonText(utf8, {});
        QCOMPARE(read.outcome, JsonTextRead::Outcome::Read);
        QVERIFY(corvane::testing::sameJsonTree(read.value, expected));
    }

    // A text nested past the bound is refused at the bracket that goes past
    // it, named by its line; brackets inside strings do not count. A text
    // that is no JSON gives the library's own message.
    void boundedReads_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("line");
        using Outcome = JsonTextRead::Outcome;
        QTest::newRow("at the bound") << QByteArray("[[{\"a\":1}]]") << int(Outcome::Read) << 0;
        QTest::newRow("one past the bound")
            << QByteArray("[\n [\n  {\"a\":\n   {}}]]") << int(Outcome::TooDeep) << 4;
        QTest::newRow("brackets in strings")
            << QByteArray("[\"[[[{{\\\"\",\n[\"]]\\\\\",{}]]") << int(Outcome::Read) << 0;
        QTest::newRow("past the bound after brackets in strings")
            << QByteArray("[\"[[[\\\"\",\n[\"]]\",\n[[]]]]") << int(Outcome::TooDeep) << 3;
        QTest::newRow("no JSON") << QByteArray("[1,\n2") << int(Outcome::Invalid) << 0;
    }
    void boundedReads() {
        QFETCH(QByteArray, text);
        QFETCH(int, outcome);
        QFETCH(int, line);
        const std::string utf8 = text.toStdString();
        const JsonTextRead read = readJsonText(utf8, {3, {}});
        QCOMPARE(int(read.outcome), outcome);
        QCOMPARE(read.line, std::size_t(line));
        if (read.outcome == JsonTextRead::Outcome::Read)
            QVERIFY(corvane::testing::sameJsonTree(read.value, Json::parse(utf8)));
        else
            QVERIFY(read.value.is_discarded());
        std::string libraryProblem;
        try {
            const Json libraryRead = Json::parse(utf8);
        } catch (const Json::parse_error& error) {
            libraryProblem = error.what();
        }
        QCOMPARE(read.problem, libraryProblem);
    }

    // Asked to stop, the parse ends within a few thousand values.
    void aStopEndsTheParse() {
        std::string text = "[";
        for (int i = 0; i < 100000; ++i)
            text += i ? ",{}" : "{}";
        text += "]";
        int asked = 0;
        const JsonTextRead stopped = readJsonText(text, {64, [&asked] { return ++asked == 2; }});
        QCOMPARE(stopped.outcome, JsonTextRead::Outcome::Stopped);
        QVERIFY(stopped.value.is_discarded());
        QCOMPARE(asked, 2);
        const JsonTextRead read = readJsonText(text, {64, [] { return false; }});
        QCOMPARE(read.outcome, JsonTextRead::Outcome::Read);
        QCOMPARE(read.value.size(), std::size_t(100000));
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
