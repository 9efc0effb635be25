// Downloaded text shown for a decision: every character that draws nothing
// or changes how the rest reads is written out, everything else stays.

#include "shell/RevealedText.h"

#include <QTest>

using namespace corvane;

class RevealedTextTest : public QObject {
    Q_OBJECT
private slots:
    void writesOutWhatHides_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("oneLine");
        QTest::newRow("plain text and markup stay") << "Greet <b>you</b> ~/tmp"
                                                    << "Greet <b>you</b> ~/tmp"
                                                    << "Greet <b>you</b> ~/tmp";
        QTest::newRow("bidi override") << "Fetch\u202eTXT.exe"
                                       << "Fetch[U+202E]TXT.exe"
                                       << "Fetch[U+202E]TXT.exe";
        QTest::newRow("isolates and marks") << "\u2067x\u2069\u200e\u200f\u061c"
                                            << "[U+2067]x[U+2069][U+200E][U+200F][U+061C]"
                                            << "[U+2067]x[U+2069][U+200E][U+200F][U+061C]";
        QTest::newRow("zero-width characters")
            << "r\u200bm -rf ~/\u200dtmp\ufeff\u200c\u2060"
            << "r[U+200B]m -rf ~/[U+200D]tmp[U+FEFF][U+200C][U+2060]"
            << "r[U+200B]m -rf ~/[U+200D]tmp[U+FEFF][U+200C][U+2060]";
        QTest::newRow("soft hyphen and invisible operators") << "a\u00adb\u2062c"
                                                             << "a[U+00AD]b[U+2062]c"
                                                             << "a[U+00AD]b[U+2062]c";
        QTest::newRow("variation selector and fillers") << "a\ufe0f\u3164\u115f\u034f"
                                                        << "a[U+FE0F][U+3164][U+115F][U+034F]"
                                                        << "a[U+FE0F][U+3164][U+115F][U+034F]";
        QTest::newRow("tag characters beyond the first plane")
            << QString::fromUcs4(U"x\U000E0041\U000E007F") << "x[U+E0041][U+E007F]"
            << "x[U+E0041][U+E007F]";
        QTest::newRow("controls, separators, carriage return")
            << QString(QStringLiteral("a") + QChar(0) +
                       QStringLiteral("b\u001bc\u0085d\u2028e\u2029f\rg"))
            << "a[U+0000]b[U+001B]c[U+0085]d[U+2028]e[U+2029]f[U+000D]g"
            << "a[U+0000]b[U+001B]c[U+0085]d[U+2028]e[U+2029]f[U+000D]g";
        QTest::newRow("line feeds and tabs") << "one\n\ttwo"
                                             << "one\n\ttwo"
                                             << "one[U+000A]\ttwo";
        QTest::newRow("unpaired surrogates")
            << QString(QChar(0xD800)) + "a" + QChar(0xDC00) << "[U+D800]a[U+DC00]"
            << "[U+D800]a[U+DC00]";
        QTest::newRow("visible text beyond the first plane and accents stay")
            << QString::fromUcs4(U"\U0001F600 e\u0301 \u00e9 \u0430")
            << QString::fromUcs4(U"\U0001F600 e\u0301 \u00e9 \u0430")
            << QString::fromUcs4(U"\U0001F600 e\u0301 \u00e9 \u0430");
    }
    void writesOutWhatHides() {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QFETCH(QString, oneLine);
        QCOMPARE(revealingHiddenCharacters(text), kept);
        QCOMPARE(revealingHiddenCharacters(text, LineBreaks::Reveal), oneLine);
    }
};

QTEST_APPLESS_MAIN(RevealedTextTest)
#include "tst_revealed_text.moc"
