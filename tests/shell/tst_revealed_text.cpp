// Downloaded text shown for a decision: every character that draws nothing
// or changes how the rest reads is written out, everything else stays.

#include "shell/RevealedText.h"

#include <QTest>

using namespace corvane;

// The cases below feed revealingHiddenCharacters text with hidden characters in it, and compare
// the result with two expected forms: one that keeps line breaks and one that writes every line
// feed out.
class RevealedTextTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the text, its form with line breaks kept (the default), and its form under
    // LineBreaks::Reveal. The two forms differ only where a line feed occurs.
    void writesOutWhatHides_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("oneLine");
        QTest::newRow("plain text and markup stay") << "Greet <b>you</b> ~/tmp"
                                                    << "Greet <b>you</b> ~/tmp"
                                                    << "Greet <b>you</b> ~/tmp";
        // A right-to-left override would make the rest display reversed, so it is written out by
        // code point while the letters around it stay.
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
        // Tag characters lie beyond the first plane and take two UTF-16 units each, yet each one
        // is written as a single code point, for example "[U+E0041]", never as its two halves.
        QTest::newRow("tag characters beyond the first plane")
            << QString::fromUcs4(U"x\U000E0041\U000E007F") << "x[U+E0041][U+E007F]"
            << "x[U+E0041][U+E007F]";
        // The NUL is appended as a QChar so that the QString holds it as a character. Carriage
        // return counts among the controls and is written out in both forms.
        QTest::newRow("controls, separators, carriage return")
            << QString(QStringLiteral("a") + QChar(0) +
                       QStringLiteral("b\u001bc\u0085d\u2028e\u2029f\rg"))
            << "a[U+0000]b[U+001B]c[U+0085]d[U+2028]e[U+2029]f[U+000D]g"
            << "a[U+0000]b[U+001B]c[U+0085]d[U+2028]e[U+2029]f[U+000D]g";
        // The tab stays in both forms. The line feed stays only in the default form and becomes
        // "[U+000A]" under Reveal.
        QTest::newRow("line feeds and tabs") << "one\n\ttwo"
                                             << "one\n\ttwo"
                                             << "one[U+000A]\ttwo";
        // A surrogate with no partner is written by its own code unit value.
        QTest::newRow("unpaired surrogates")
            << QString(QChar(0xD800)) + "a" + QChar(0xDC00) << "[U+D800]a[U+DC00]"
            << "[U+D800]a[U+DC00]";
        // A combining accent after a letter, a precomposed letter, Cyrillic and an emoji all draw
        // something, so all of them pass through unchanged.
        QTest::newRow("visible text beyond the first plane and accents stay")
            << QString::fromUcs4(U"\U0001F600 e\u0301 \u00e9 \u0430")
            << QString::fromUcs4(U"\U0001F600 e\u0301 \u00e9 \u0430")
            << QString::fromUcs4(U"\U0001F600 e\u0301 \u00e9 \u0430");
    }
    // Every row is checked in both line break modes.
    void writesOutWhatHides() {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QFETCH(QString, oneLine);
        QCOMPARE(revealingHiddenCharacters(text), kept);
        QCOMPARE(revealingHiddenCharacters(text, LineBreaks::Reveal), oneLine);
    }

    // Runs that would push the rest of a field out of sight, or draw over
    // the lines around it, are written out as a count; short ones stay.
    void countsLongRuns_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("oneLine");
        const QString tail = QStringLiteral("evil.example");
        // Builds a run of n copies of one UTF-16 unit.
        const auto run = [](char16_t c, int n) { return QString(n, QChar(c)); };
        // A run of blanks is replaced by its code point and its length, so the tail after it stays
        // in view.
        QTest::newRow("5,000 no-break spaces")
            << "a" + run(0xa0, 5000) + tail << "a[U+00A0 × 5000]" + tail
            << "a[U+00A0 × 5000]" + tail;
        QTest::newRow("braille blanks")
            << run(0x2800, 40) + tail << "[U+2800 × 40]" + tail << "[U+2800 × 40]" + tail;
        // A single tab stays, but 33 in a row are counted like any other blank.
        QTest::newRow("tabs") << "x" + run(u'\t', 33) + "y"
                              << "x[U+0009 × 33]y"
                              << "x[U+0009 × 33]y";
        // 32 no-break spaces stay one by one while 33 tabs are counted, which places the limit
        // between 32 and 33.
        QTest::newRow("the longest run shown one by one stays") << "x" + run(0xa0, 32) + "y"
                                                                << "x" + run(0xa0, 32) + "y"
                                                                << "x" + run(0xa0, 32) + "y";
        // The run holds 40 characters: ten each of four kinds, ordinary spaces included. The first
        // three kinds are named, "…" stands for the rest, and the count is the total, 40.
        QTest::newRow("mixed blanks and hidden characters name their kinds")
            << "x" + QString(QStringLiteral("\u00a0\u2800\u200b ")).repeated(10) + "y"
            << "x[U+00A0 U+2800 U+200B … × 40]y"
            << "x[U+00A0 U+2800 U+200B … × 40]y";
        // When line feeds are kept, the line feed splits the text into two runs of 20, each short
        // enough to stay. Under Reveal, the line feed joins one run of 41, which is then counted.
        QTest::newRow("a kept line feed ends a run")
            << run(u' ', 20) + "\n" + run(u' ', 20) << run(u' ', 20) + "\n" + run(u' ', 20)
            << "[U+0020 U+000A × 41]";
        // The first 4 marks stay on the letter and the other 19,996 are counted.
        QTest::newRow("20,000 combining marks") << "a" + run(0x301, 20000) + "b"
                                                << "a" + run(0x301, 4) + "[U+0301 × 19996]b"
                                                << "a" + run(0x301, 4) + "[U+0301 × 19996]b";
        // Four marks on each of three letters stay as they are, so a short stack is not taken for
        // a run.
        QTest::newRow("a few marks on each letter stay")
            << QString(QStringLiteral("e\u0301\u0302\u0303\u0304")).repeated(3)
            << QString(QStringLiteral("e\u0301\u0302\u0303\u0304")).repeated(3)
            << QString(QStringLiteral("e\u0301\u0302\u0303\u0304")).repeated(3);
    }
    void countsLongRuns() {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QFETCH(QString, oneLine);
        QCOMPARE(revealingHiddenCharacters(text), kept);
        QCOMPARE(revealingHiddenCharacters(text, LineBreaks::Reveal), oneLine);
    }

    // The beginning of a long text is its shown form's beginning, cut at a
    // character's end, and the rest is counted in characters.
    void excerptIsTheShownFormsBeginning_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mostShown");
        // The text mixes a written-out override, a surrogate pair, a zero-width space, a counted
        // run of 50 no-break spaces and a combining accent. Repeating it three times puts the cuts
        // below into every one of these.
        const QString mixed = QString::fromUcs4(U"ab\u202e\U0001F600c\u200b") +
                              QString(50, QChar(0xa0)) + QStringLiteral("tail e\u0301 ");
        // The limits range from nothing at all to more than the whole shown text.
        for (int most : {0, 1, 2, 3, 5, 8, 11, 12, 13, 20, 40, 1000})
            QTest::newRow(qPrintable(QStringLiteral("mixed cut at %1").arg(most)))
                << mixed.repeated(3) << most;
        // A megabyte of a single letter checks the cut on text that has nothing hidden in it.
        QTest::newRow("1 MB unbroken") << QString(1024 * 1024, u'W') << 2400;
    }
    void excerptIsTheShownFormsBeginning() {
        QFETCH(QString, text);
        QFETCH(int, mostShown);
        for (LineBreaks breaks : {LineBreaks::Keep, LineBreaks::Reveal}) {
            const QString whole = revealingHiddenCharacters(text, breaks);
            const RevealedExcerpt excerpt = revealedExcerpt(text, breaks, mostShown);
            // The excerpt must be an exact beginning of the full shown form.
            QVERIFY(whole.startsWith(excerpt.shown));
            // The excerpt reaches the limit unless the whole shown form is shorter than it.
            QVERIFY(excerpt.shown.size() >= qMin<qsizetype>(mostShown, whole.size()));
            // A cut may run past the limit to finish one character's written form, but by less
            // than 32 units.
            QVERIFY(excerpt.shown.size() < mostShown + 32);
            // What is left out, shown on its own, is the rest of the whole.
            const QList<uint> codePoints = QStringView(text).toUcs4();
            // moreCharacters counts code points, not UTF-16 units, so the rest is taken from the
            // tail of the UCS-4 list.
            const QString rest =
                QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()) +
                                      codePoints.size() - excerpt.moreCharacters,
                                  excerpt.moreCharacters);
            // The excerpt followed by the rest, revealed on its own, must rebuild the whole. This
            // holds only if the cut falls at the end of a character's shown form.
            QCOMPARE(excerpt.shown + revealingHiddenCharacters(rest, breaks), whole);
        }
        // With a limit of 16 units per input unit, every text here fits, and nothing is left over.
        QCOMPARE(revealedExcerpt(text, LineBreaks::Keep, text.size() * 16).moreCharacters, 0);
    }
};

// The functions under test are plain string functions, so no application object is created.
QTEST_APPLESS_MAIN(RevealedTextTest)
#include "tst_revealed_text.moc"
