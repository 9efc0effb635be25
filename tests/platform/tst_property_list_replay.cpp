// Our property lists held against two other implementations: libplist and
// Python's plistlib read every XML file we write to the values we wrote, and
// we read what each of them writes of the same values.

#include "fixtures/VariantTrees.h"
#include "platform/PropertyList.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <plist/plist.h>

using corvane::platform::PropertyList;

namespace {

/// Random value trees of every type, with the values readers get wrong most:
/// integers at the edges, reals at the edges (negative zero, NaN, infinities,
/// subnormals, random bit patterns), text with markup, carriage returns and
/// characters outside the BMP, empty keys, dates across the years plistlib
/// can hold (whole seconds, as the XML form keeps them).
class TreeGenerator {
public:
    explicit TreeGenerator(quint32 seed)
        : random_(seed) {}

    QVariant tree() { return container(0); }

private:
    QVariant container(int depth) {
        const int size = int(random_.bounded(6));
        if (random_.bounded(2)) {
            QVariantList list;
            for (int i = 0; i < size; ++i)
                list.append(value(depth + 1));
            return list;
        }
        QVariantMap map;
        for (int i = 0; i < size; ++i)
            map.insert(text(), value(depth + 1));
        return map;
    }

    QVariant value(int depth) {
        switch (random_.bounded(depth < 4 ? 9 : 7)) {
        case 0:
            return bool(random_.bounded(2));
        case 1:
            return integer();
        case 2:
            return real();
        case 3:
            return text();
        case 4:
            return date();
        case 5: {
            QByteArray bytes(int(random_.bounded(40)), '\0');
            for (char& byte : bytes)
                byte = char(random_.bounded(256));
            return bytes;
        }
        case 6:
            return text();
        default:
            return container(depth);
        }
    }

    QVariant integer() {
        static const qint64 edges[] = {0,
                                       1,
                                       -1,
                                       7,
                                       8,
                                       255,
                                       256,
                                       -129,
                                       65536,
                                       qint64(1) << 32,
                                       -(qint64(1) << 40),
                                       std::numeric_limits<qint64>::max(),
                                       std::numeric_limits<qint64>::min()};
        switch (random_.bounded(3)) {
        case 0:
            return QVariant::fromValue(edges[random_.bounded(int(std::size(edges)))]);
        case 1:
            return QVariant::fromValue(qint64(random_.generate64()));
        default:
            return QVariant::fromValue(std::numeric_limits<quint64>::max() -
                                       random_.bounded(1000u));
        }
    }

    QVariant real() {
        static const double edges[] = {0.0,
                                       -0.0,
                                       0.1,
                                       -2.5,
                                       1e300,
                                       -1.7976931348623157e308,
                                       5e-324,
                                       2.2250738585072014e-308,
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::quiet_NaN()};
        if (random_.bounded(2))
            return edges[random_.bounded(int(std::size(edges)))];
        double value = 0;
        quint64 bits = random_.generate64();
        std::memcpy(&value, &bits, sizeof value);
        return std::isnan(value) ? 0.5 : value;
    }

    QString text() {
        static const QString pieces[] = {
            QString(),
            QStringLiteral("a"),
            QStringLiteral("Key"),
            QStringLiteral(" spaced "),
            QStringLiteral("<b>&amp;</b>"),
            QStringLiteral("]]>"),
            QStringLiteral("\"'"),
            QStringLiteral("\r"),
            QStringLiteral("\r\n"),
            QStringLiteral("\n"),
            QStringLiteral("\t"),
            QStringLiteral("café"),
            QStringLiteral("你好"),
            QStringLiteral("😀"),
            QStringLiteral("\uFFFD"),
            QStringLiteral("\uE000"),
            QStringLiteral("0x1F"),
            QStringLiteral("&#1;"),
        };
        QString result;
        for (int i = int(random_.bounded(4)); i > 0; --i)
            result += pieces[random_.bounded(int(std::size(pieces)))];
        return result;
    }

    QVariant date() {
        // 0001-01-01 to 9999-12-31, in whole seconds.
        const qint64 first = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        const qint64 last =
            QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC).toSecsSinceEpoch();
        const qint64 seconds = first + qint64(random_.bounded(quint64(last - first)));
        return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    }

    QRandomGenerator64 random_;
};

constexpr int kTrees = 400;

QList<QVariant> generatedTrees() {
    QList<QVariant> trees;
    for (int seed = 1; seed <= kTrees; ++seed)
        trees.append(TreeGenerator(quint32(seed)).tree());
    return trees;
}

struct NodeFree {
    void operator()(void* node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeFree>;

QByteArray libplistXml(plist_t node) {
    char* buffer = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &buffer, &length);
    QByteArray bytes(buffer, length);
    plist_to_xml_free(buffer);
    return bytes;
}

QByteArray libplistBinary(plist_t node) {
    char* buffer = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &buffer, &length);
    QByteArray bytes(buffer, length);
    plist_to_bin_free(buffer);
    return bytes;
}

/// `value` as plistlib's XML writer gives it: carriage returns become line
/// feeds (plistlib writes them so).
QVariant asPlistlibXmlKeepsIt(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString: {
        QString text = value.toString();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return text;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& item : value.toList())
            list.append(asPlistlibXmlKeepsIt(item));
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            map.insert(asPlistlibXmlKeepsIt(it.key()).toString(), asPlistlibXmlKeepsIt(it.value()));
        return map;
    }
    default:
        return value;
    }
}

/// Reads each XML document with plistlib and writes it again in both forms;
/// per document the XML and the binary form, or the error plistlib raised.
QJsonArray throughPlistlib(const QList<QByteArray>& documents) {
    static const char script[] = R"(
import base64, json, plistlib, sys
out = []
for doc in json.load(sys.stdin):
    try:
        value = plistlib.loads(base64.b64decode(doc))
        out.append([base64.b64encode(plistlib.dumps(value, fmt=plistlib.FMT_XML)).decode(),
                    base64.b64encode(plistlib.dumps(value, fmt=plistlib.FMT_BINARY)).decode()])
    except Exception as error:
        out.append(repr(error))
json.dump(out, sys.stdout)
)";
    QJsonArray input;
    for (const QByteArray& document : documents)
        input.append(QString::fromLatin1(document.toBase64()));
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script)});
    if (!python.waitForStarted())
        return {};
    python.write(QJsonDocument(input).toJson(QJsonDocument::Compact));
    python.closeWriteChannel();
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        qWarning("plistlib: %s", python.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

#define VERIFY_SAME(actual, expected, zeroSignCounts, context)                                     \
    do {                                                                                           \
        QString why;                                                                               \
        QVERIFY2(                                                                                  \
            corvane::testing::sameVariantTree(actual, expected, &why, {zeroSignCounts, false}),    \
            qPrintable(QStringLiteral("%1: %2").arg(context, why)));                               \
    } while (false)

} // namespace

class PropertyListReplayTest : public QObject {
    Q_OBJECT

    QList<QVariant> trees_ = generatedTrees();

private slots:
    // libplist reads what we write, to the values we wrote.
    void libplistReadsOurXml() {
        for (int i = 0; i < trees_.size(); ++i) {
            const QByteArray xml = *PropertyList::toXml(trees_[i]);
            plist_t raw = nullptr;
            plist_from_xml(xml.constData(), uint32_t(xml.size()), &raw);
            Node node(raw);
            QVERIFY2(node, xml.constData());
            const std::optional<QVariant> back = PropertyList::parse(libplistBinary(node.get()));
            QVERIFY(back);
            VERIFY_SAME(*back, trees_[i], true, QStringLiteral("tree %1").arg(i));
        }
    }

    // We read the XML libplist writes of our values. libplist writes a
    // negative zero as "0.0", so the sign of zero is not compared here.
    void weReadLibplistXml() {
        for (int i = 0; i < trees_.size(); ++i) {
            const QByteArray binary = *PropertyList::toBinary(trees_[i]);
            plist_t raw = nullptr;
            plist_from_bin(binary.constData(), uint32_t(binary.size()), &raw);
            Node node(raw);
            QVERIFY(node);
            const QByteArray xml = libplistXml(node.get());
            const std::optional<QVariant> back = PropertyList::parse(xml);
            QVERIFY2(back, xml.constData());
            VERIFY_SAME(*back, trees_[i], false, QStringLiteral("tree %1").arg(i));
        }
    }

    // What libplist writes that XML 1.0 does not allow: control characters
    // as they are, and years before 1000 in fewer than four digits.
    void weReadLibplistXmlOfOddValues() {
        Node root(plist_new_dict());
        plist_dict_set_item(root.get(), "control",
                            plist_new_string("a\x01\x08\x1f"
                                             "b"));
        // A date before 1000 lies beyond the int32 seconds plist_new_date
        // takes: it goes in as a binary date object.
        const double seconds =
            double(QDateTime(QDate(999, 6, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch() -
                   PropertyList::referenceDateUnixSeconds);
        const QByteArray date =
            *PropertyList::toBinary(PropertyList::dateFromReferenceSeconds(seconds));
        plist_t dateNode = nullptr;
        plist_from_bin(date.constData(), uint32_t(date.size()), &dateNode);
        QVERIFY(dateNode);
        plist_dict_set_item(root.get(), "old", dateNode);
        const QByteArray xml = libplistXml(root.get());
        QVERIFY2(xml.contains("<date>999-06-01T00:00:00Z</date>"), xml.constData());
        const std::optional<QVariant> back = PropertyList::parse(xml);
        QVERIFY2(back, xml.constData());
        const QVariantMap expected{
            {QStringLiteral("control"), QStringLiteral("a\x01\x08\x1f"
                                                       "b")},
            {QStringLiteral("old"), QDateTime(QDate(999, 6, 1), QTime(0, 0), Qt::UTC)},
        };
        VERIFY_SAME(*back, QVariant(expected), true, QStringLiteral("libplist"));
    }

    // plistlib reads every XML file we write to the values we wrote (its own
    // XML and binary forms of what it read give them back), and we read
    // both forms it writes.
    void plistlibReadsOurXmlAndWeReadWhatItWrites() {
        QList<QByteArray> documents;
        for (const QVariant& tree : trees_)
            documents.append(*PropertyList::toXml(tree));
        const QJsonArray answers = throughPlistlib(documents);
        QCOMPARE(answers.size(), documents.size());
        for (int i = 0; i < trees_.size(); ++i) {
            const QString context = QStringLiteral("tree %1").arg(i);
            QVERIFY2(answers[i].isArray(),
                     qPrintable(context + ": " + answers[i].toString() + "\n" + documents[i]));
            const QJsonArray forms = answers[i].toArray();
            const QByteArray xml = QByteArray::fromBase64(forms[0].toString().toLatin1());
            const QByteArray binary = QByteArray::fromBase64(forms[1].toString().toLatin1());
            const std::optional<QVariant> fromBinary = PropertyList::parse(binary);
            QVERIFY2(fromBinary, qPrintable(context));
            // plistlib's binary writer stores equal numbers once, and takes
            // 0.0 and -0.0 for equal: the sign of zero is not compared there.
            VERIFY_SAME(*fromBinary, trees_[i], false, context + " (binary)");
            const std::optional<QVariant> fromXml = PropertyList::parse(xml);
            QVERIFY2(fromXml, qPrintable(context + "\n" + xml));
            VERIFY_SAME(*fromXml, asPlistlibXmlKeepsIt(trees_[i]), true, context + " (XML)");
        }
    }
};

QTEST_GUILESS_MAIN(PropertyListReplayTest)
#include "tst_property_list_replay.moc"
