// The program's notice presenter end to end: every notice the program shows
// draws its symbol from the program's own images in the icon's colour (the
// palette's, after a switch to dark, for the palette-tinted ones), the title
// uses the width the panel gives it, and messages of up to four lines
// (a long URL too) are shown whole, wrapped inside the panel.

#include "Blinkpost/NotificationWindowController.h"
#include "base/SymbolImages.h"
#include "shell/NoticePresenter.h"

#include <QApplication>
#include <QFontDatabase>
#include <QRawFont>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <cmath>

using namespace blinkpost;

Q_DECLARE_METATYPE(blinkpost::NotificationIcon)

namespace {

/// The closing steps, kept and never run: the notices stay up for the test.
RunAfter keptSteps() {
    return [](double, std::function<void()>) {};
}

/// The colour of the most opaque pixel of `image` (the middle of a stroke),
/// without its alpha; invalid when the image is empty.
QColor strongestColour(const QImage& image) {
    QColor strongest;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 0 && (!strongest.isValid() || pixel.alpha() > strongest.alpha()))
                strongest = pixel;
        }
    return strongest;
}

/// Whether `drawn` is `tint` up to rounding of the antialiased edge (its
/// alpha aside).
bool matchesTint(const QColor& drawn, const QColor& tint) {
    return qAbs(drawn.red() - tint.red()) <= 4 && qAbs(drawn.green() - tint.green()) <= 4 &&
           qAbs(drawn.blue() - tint.blue()) <= 4;
}

struct Presented {
    explicit Presented(const NotificationConfiguration& configuration) {
        showNotification(corvane::makeNoticePresenter(symbols, {}, keptSteps(), stack),
                         configuration);
        controller = stack->live().constFirst();
    }
    corvane::SymbolImages symbols;
    std::shared_ptr<NoticeStack> stack = std::make_shared<NoticeStack>();
    std::shared_ptr<NotificationWindowController> controller;
};

NotificationConfiguration notice(const QString& title, const QString& message,
                                 const NotificationIcon& icon) {
    NotificationConfiguration configuration;
    configuration.title = title;
    configuration.message = message;
    configuration.icon = icon;
    return configuration;
}

} // namespace

class NoticePresenterTest : public QObject {
    Q_OBJECT

private slots:
    void everyPresetDrawsItsSymbolInItsColour_data() {
        QTest::addColumn<NotificationIcon>("icon");
        QTest::addColumn<bool>("clickable");
        QTest::newRow("error") << NotificationIcon::error() << false;
        QTest::newRow("copied") << NotificationIcon::copied() << false;
        QTest::newRow("installed") << NotificationIcon::installed() << false;
        QTest::newRow("info") << NotificationIcon::info() << false;
        QTest::newRow("warning") << NotificationIcon::warning() << false;
        QTest::newRow("success, clickable") << NotificationIcon::success() << true;
    }
    void everyPresetDrawsItsSymbolInItsColour() {
        QFETCH(NotificationIcon, icon);
        QFETCH(bool, clickable);
        NotificationConfiguration configuration =
            notice(QStringLiteral("Title"), QStringLiteral("Message"), icon);
        if (clickable)
            configuration.iconAction = [] {};
        Presented shown(configuration);
        QToolButton* button =
            clickable ? shown.controller->actionButton() : shown.controller->iconButton();
        QVERIFY(!button->isHidden());
        QVERIFY(!button->icon().isNull());
        const QImage image = button->icon().pixmap(QSize(22, 22)).toImage();
        QVERIFY(!image.isNull());
        const QColor drawn = strongestColour(image);
        QVERIFY2(drawn.isValid(), "no pixel drawn: the symbol is missing");
        // As opaque as the tint (the info colour is half transparent itself).
        QVERIFY2(drawn.alpha() >= icon.color.alpha() * 3 / 4, "the symbol is drawn too faintly");
        QVERIFY2(
            matchesTint(drawn, icon.color),
            qPrintable(QStringLiteral("drawn %1, tint %2").arg(drawn.name(), icon.color.name())));
    }

    // The tints taken from the desktop's palette follow a switch between
    // light and dark: a notice made after the switch draws the new colour.
    void paletteTintsFollowASwitchToDark_data() {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QPalette::ColorRole>("role");
        QTest::newRow("info") << "info" << QPalette::PlaceholderText;
        QTest::newRow("installed") << "installed" << QPalette::Highlight;
    }
    void paletteTintsFollowASwitchToDark() {
        QFETCH(QString, preset);
        QFETCH(QPalette::ColorRole, role);
        const QPalette original = QApplication::palette();
        const auto restore = qScopeGuard([&original] { QApplication::setPalette(original); });
        QPalette light = original;
        light.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
        light.setColor(QPalette::Highlight, QColor(0, 122, 255));
        QPalette dark = original;
        dark.setColor(QPalette::PlaceholderText, QColor(235, 235, 245, 153));
        dark.setColor(QPalette::Highlight, QColor(255, 159, 10));

        for (const QPalette& palette : {light, dark}) {
            QApplication::setPalette(palette);
            const NotificationIcon icon = preset == QLatin1String("info")
                                              ? NotificationIcon::info()
                                              : NotificationIcon::installed();
            const QColor expected = palette.color(QPalette::Active, role);
            QCOMPARE(icon.color, expected);
            Presented shown(notice(QStringLiteral("Title"), QStringLiteral("Message"), icon));
            const QColor drawn = strongestColour(
                shown.controller->iconButton()->icon().pixmap(QSize(22, 22)).toImage());
            QVERIFY2(drawn.isValid(), "no pixel drawn: the symbol is missing");
            QVERIFY2(
                matchesTint(drawn, expected),
                qPrintable(
                    QStringLiteral("drawn %1, palette %2").arg(drawn.name(), expected.name())));
        }
    }

    void unknownSymbolShowsNoImageButTheNoticeStillShows() {
        Presented shown(notice(QStringLiteral("T"), QStringLiteral("M"),
                               NotificationIcon{QStringLiteral("no.such.symbol"), Qt::red, false}));
        QVERIFY(shown.controller->iconButton()->icon().isNull());
        QVERIFY(shown.controller->panel()->isVisible());
    }

    void titleUsesThePanelsWidth_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("fits");
        QTest::newRow("script installed")
            << QStringLiteral("Apple Script Command Installed") << true;
        QTest::newRow("search installed") << QStringLiteral("Search Command Installed") << true;
        QTest::newRow("longer than any panel")
            << QStringLiteral("A title far too long for any notice panel to hold on one line")
            << false;
    }
    void titleUsesThePanelsWidth() {
        QFETCH(QString, title);
        QFETCH(bool, fits);
        // Whether a title fits depends on the font: one known font (the
        // desktop font the machine set-up installs), whatever the default.
        const QFont original = QApplication::font();
        const auto restore = qScopeGuard([&original] { QApplication::setFont(original); });
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
        QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("DejaVu Sans"));
        Presented shown(notice(title, QStringLiteral("Name"), NotificationIcon::installed()));
        ElidedLineLabel* label = shown.controller->titleLabel();
        QCOMPARE(label->text(), title);
        if (fits) {
            QCOMPARE(label->shownText(), title);
        } else {
            QVERIFY(label->shownText().endsWith(QChar(0x2026)));
            QVERIFY(label->fontMetrics().horizontalAdvance(label->shownText()) <=
                    label->contentsRect().width());
        }
        // The label ends inside the panel.
        const QRect inPanel(label->mapTo(shown.controller->panel(), QPoint()), label->size());
        QVERIFY(shown.controller->panel()->rect().contains(inPanel));
    }

    // A line that mixes Chinese and Latin text is set partly in a fallback
    // font, taller than the notice's own: each line is drawn into a box that
    // holds the fallback's ascent and the descenders ("g" of "Running"), and
    // the labels are as tall as their boxes. Title and message alike.
    void mixedScriptLinesKeepTheirDescenders() {
        const QString mixed = QStringLiteral("Running 正在运行 gjpqy");
        Presented shown(notice(mixed, mixed + QLatin1Char('\n') + mixed, NotificationIcon::info()));
        const auto needed = [](const QFont& font) {
            const QRawFont latin = QRawFont::fromFont(font, QFontDatabase::Latin);
            const QRawFont chinese = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
            return int(std::ceil(std::max(latin.ascent(), chinese.ascent()) +
                                 std::max(latin.descent(), chinese.descent())));
        };

        WrappedLinesLabel* message = shown.controller->messageLabel();
        const int messageNeeds = needed(message->font());
        QVERIFY2(messageNeeds > message->fontMetrics().lineSpacing(),
                 "the desktop's fallback font for Chinese is taller than the notice's font");
        const QList<QRect> boxes = message->lineBoxes();
        QCOMPARE(boxes.size(), 2);
        for (const QRect& box : boxes)
            QVERIFY2(box.height() >= messageNeeds,
                     qPrintable(QStringLiteral("%1 < %2").arg(box.height()).arg(messageNeeds)));
        QVERIFY(boxes.constLast().bottom() <= message->contentsRect().bottom());

        ElidedLineLabel* title = shown.controller->titleLabel();
        QVERIFY(title->contentsRect().height() >= needed(title->font()));
    }

    void messagesShowUpToFourWholeLines_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("atLeast"); // lines the whole text needs at least
        QTest::newRow("one line") << QStringLiteral("Search the web") << 1;
        const QString paragraph = QStringLiteral(
            "Opens the page in the browser in front, fills the template with the selected "
            "text and the page's address, then copies the result.");
        QTest::newRow("a few lines") << paragraph << 2;
        QTest::newRow("more than four lines")
            << paragraph + QLatin1Char(' ') + paragraph + QLatin1Char(' ') + paragraph << 5;
        QTest::newRow("an unbreakable URL")
            << QStringLiteral("https://www.example.com/a/very/long/path/that/has/no/spaces/at/"
                              "all?query=one&other=two#fragment")
            << 2;
        QTest::newRow("explicit line breaks")
            << QStringLiteral("first\nsecond\nthird\nfourth\nfifth") << 5;
    }
    void messagesShowUpToFourWholeLines() {
        QFETCH(QString, message);
        QFETCH(int, atLeast);
        Presented shown(
            notice(QStringLiteral("Copied Page URL"), message, NotificationIcon::copied()));
        WrappedLinesLabel* label = shown.controller->messageLabel();
        QCOMPARE(label->text(), message);
        const int width = label->contentsRect().width();
        QVERIFY(width > 200); // the panel's width, less the icon and margins
        // How many lines the whole text takes at that width.
        const qsizetype needed = wrappedLines(message, label->font(), width, 100).size();
        QVERIFY(needed >= atLeast);
        const bool cutShort = needed > 4;
        const QStringList drawn = label->shownLines();
        QCOMPARE(drawn.size(), std::min<qsizetype>(needed, 4));
        for (const QString& line : drawn)
            QVERIFY2(label->fontMetrics().horizontalAdvance(line) <= width, qPrintable(line));
        QCOMPARE(drawn.constLast().endsWith(QChar(0x2026)), cutShort);
        if (!cutShort) { // every character is shown
            QString joined = drawn.join(QString());
            QString compact = message;
            compact.remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
            QCOMPARE(joined.remove(QLatin1Char(' ')), compact);
        }
        // Every drawn line lies inside the label, and the label inside the panel.
        QVERIFY(label->height() >= drawn.size() * label->fontMetrics().lineSpacing());
        const QRect inPanel(label->mapTo(shown.controller->panel(), QPoint()), label->size());
        QVERIFY(shown.controller->panel()->rect().contains(inPanel));
    }

    // A notice comes up first; a confirmation then opens where it sits: the
    // notice makes way, and a later notice keeps clear of the confirmation too.
    void noticesMakeWayForAConfirmationThatOpensAfterThem() {
        QWidget confirmation;
        const auto keepClear = [&confirmation] {
            return confirmation.isVisible() ? QList<QRect>{confirmation.frameGeometry()}
                                            : QList<QRect>();
        };
        corvane::SymbolImages symbols;
        const auto stack = std::make_shared<NoticeStack>();
        const Presenter present =
            corvane::makeNoticePresenter(symbols, keepClear, keptSteps(), stack);
        NotificationConfiguration first;
        first.title = QStringLiteral("Installed Error");
        first.message = QStringLiteral("Not found");
        showNotification(present, first);
        const QRect before = stack->live().constFirst()->panel()->frameGeometry();

        confirmation.setGeometry(before.adjusted(-40, -40, 40, 200));
        confirmation.show();
        QTRY_VERIFY(!stack->live().constFirst()->panel()->frameGeometry().intersects(
            confirmation.frameGeometry()));

        NotificationConfiguration second = first;
        second.title = QStringLiteral("Too Many Commands to Install");
        showNotification(present, second);
        QCOMPARE(stack->live().size(), 2);
        const QRect later = stack->live().constLast()->panel()->frameGeometry();
        QVERIFY(!later.intersects(confirmation.frameGeometry()));
        QVERIFY(!later.intersects(stack->live().constFirst()->panel()->frameGeometry()));
    }
};

QTEST_MAIN(NoticePresenterTest)
#include "tst_notice_presenter.moc"
