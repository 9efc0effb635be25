/*
 * Reads resident memory from /proc, formats the panel's three values, and builds a frameless,
 * always-on-top tool panel to show them. The static helpers do no I/O except memoryFootprint. The
 * constructor builds a three-row grid through addLine and sets the version once. It starts a
 * one-second memory timer and a one-minute uptime timer, then fills both labels at once. Uptime is
 * measured from the QDateTime stored under "lastStartupTime". Memory comes from the injected
 * reader, and the last figure stays when a read fails.
 */
#include "settings/PerformanceWindowController.h"

#include "base/BackgroundWindowMover.h"
#include "base/Localization.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <unistd.h>

namespace corvane {

std::optional<qint64> PerformanceWindowController::memoryFootprint() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "size resident shared text lib data dt", in pages.
    const QList<QByteArray> fields = statm.readLine(256).simplified().split(' ');
    bool ok = false;
    // A short line makes value(1) empty, so ok stays false. For example, 25,000 resident pages of
    // 4,096 bytes give 102,400,000 bytes.
    const qint64 residentPages = fields.value(1).toLongLong(&ok);
    // sysconf returns −1 on failure, which the check below rejects.
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (!ok || residentPages < 0 || pageSize <= 0)
        return std::nullopt;
    return residentPages * pageSize;
}

QColor PerformanceWindowController::memoryColor(qint64 bytes) {
    // Both bounds are inclusive: exactly 100,000,000 bytes is still green, and 102,400,000 is
    // orange.
    if (bytes <= 100'000'000)
        return QColor(0x34, 0xc7, 0x59); // green
    if (bytes <= 200'000'000)
        return QColor(0xff, 0x95, 0x00); // orange
    return QColor(0xff, 0x3b, 0x30);     // red
}

QString PerformanceWindowController::formatBytes(qint64 bytes) {
    // For example, 999 gives "999 bytes" and 12,345 gives "12 KB". 999,600 rounds to "1000 KB",
    // and 123,456,789 gives "123.5 MB".
    if (bytes < 1000)
        return fillFormat(Corvane::tr("%@ bytes"), {QString::number(bytes)});
    if (bytes < 1'000'000)
        return QStringLiteral("%1 KB").arg(qRound(bytes / 1e3));
    if (bytes < 1'000'000'000)
        return QStringLiteral("%1 MB").arg(bytes / 1e6, 0, 'f', 1);
    return QStringLiteral("%1 GB").arg(bytes / 1e9, 0, 'f', 2);
}

QString PerformanceWindowController::formatUptime(qint64 seconds) {
    // A negative value is clamped to zero, which shows "0 min". Seconds under a minute are
    // dropped. For example, 183,840 s gives 2 days, 3 hr and 4 min, while 3,600 s gives just "1
    // hr".
    seconds = qMax<qint64>(0, seconds);
    const qint64 days = seconds / 86400, hours = seconds % 86400 / 3600,
                 minutes = seconds % 3600 / 60;
    QStringList parts;
    if (days > 0)
        parts << (days == 1 ? Corvane::tr("1 day")
                            : fillFormat(Corvane::tr("%@ days"), {QString::number(days)}));
    if (hours > 0)
        parts << fillFormat(Corvane::tr("%@ hr"), {QString::number(hours)});
    if (minutes > 0 || parts.isEmpty())
        parts << fillFormat(Corvane::tr("%@ min"), {QString::number(minutes)});
    // The separator carries a disambiguation note so that translators can tell it apart from other
    // ", " strings.
    return parts.join(Corvane::tr(", ", "between the units of a duration: 1 hr, 30 min"));
}

QString PerformanceWindowController::versionValue(const AppVersion& version) {
    return shownVersionField(version.version) + QStringLiteral(" (") +
           shownVersionField(version.buildNumber) + u')';
}

PerformanceWindowController::PerformanceWindowController(platform::UserDefaults& defaults,
                                                         const AppVersion& version,
                                                         MemoryReader readMemory, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , defaults_(defaults)
    , readMemory_(std::move(readMemory)) {
    setObjectName(QStringLiteral("PerformanceWindow"));
    // The panel has no title bar: its background is what moves it.
    BackgroundWindowMover::install(this);
    // Together with NoFocus and the Tool flag, this keeps showing the panel from taking focus away
    // from the user's window.
    setAttribute(Qt::WA_ShowWithoutActivating); // never the key window
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(10);
    grid->setColumnMinimumWidth(0, 70);
    memoryLabel_ = addLine(QStringLiteral("memory"), Corvane::tr("Memory:"));
    uptimeLabel_ = addLine(QStringLiteral("uptime"), Corvane::tr("Uptime:"));
    versionLabel_ = addLine(QStringLiteral("version"), Corvane::tr("Version:"));
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeWindow"));
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    grid->addWidget(close, 0, 2, Qt::AlignTop | Qt::AlignRight);
    // The version is set once here; no timer refreshes it.
    setValue(versionLabel_, versionValue(version), palette().color(QPalette::WindowText));

    // The timers run for the life of the panel, shown or not.
    auto* memoryTimer = new QTimer(this);
    memoryTimer->setInterval(1000);
    connect(memoryTimer, &QTimer::timeout, this, &PerformanceWindowController::updateMemoryLabel);
    memoryTimer->start();
    auto* uptimeTimer = new QTimer(this);
    uptimeTimer->setInterval(60'000);
    connect(uptimeTimer, &QTimer::timeout, this, &PerformanceWindowController::updateUptimeLabel);
    uptimeTimer->start();
    // Filled once right away, so the labels are not blank until the first tick: up to a second for
    // memory and a minute for uptime.
    updateMemoryLabel();
    updateUptimeLabel();
}

QLabel* PerformanceWindowController::addLine(const QString& name, const QString& title) {
    auto* grid = static_cast<QGridLayout*>(layout());
    // A new QGridLayout reports one row even while empty, so the first line goes to row 0. After
    // that, rowCount is 1 with (0,0) taken, so the next line goes to row 1.
    const int row = grid->rowCount() == 1 && !grid->itemAtPosition(0, 0) ? 0 : grid->rowCount();
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(name + QStringLiteral("Title"));
    QFont font = titleLabel->font();
    // Scaled by 14/13, so a 13-point font becomes 14-point.
    font.setPointSizeF(14 * font.pointSizeF() / 13);
    titleLabel->setFont(font);
    titleLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette secondary = titleLabel->palette();
    // A label on a Base background draws with Text, elsewhere with WindowText.
    const QColor colour = secondary.color(QPalette::PlaceholderText);
    secondary.setColor(QPalette::WindowText, colour);
    secondary.setColor(QPalette::Text, colour);
    titleLabel->setPalette(secondary);
    auto* value = new QLabel(this);
    value->setObjectName(name);
    // The value reuses the title's scaled font, then becomes demi-bold and monospace.
    font.setWeight(QFont::DemiBold);
    font.setStyleHint(QFont::Monospace); // steady digits while the figure changes
    font.setFamily(QStringLiteral("monospace"));
    value->setFont(font);
    grid->addWidget(titleLabel, row, 0);
    grid->addWidget(value, row, 1);
    return value;
}

void PerformanceWindowController::setValue(QLabel* label, const QString& value,
                                           const QColor& color) {
    label->setText(value);
    // A style sheet colour holds whatever the style or the palette does later.
    label->setStyleSheet(QStringLiteral("color: %1").arg(color.name()));
    // Stored as a property so that the colour can be read back without parsing the style sheet.
    label->setProperty("valueColor", color);
}

void PerformanceWindowController::updateMemoryLabel() {
    // A missing reader counts the same as a failed read.
    const std::optional<qint64> bytes = readMemory_ ? readMemory_() : std::nullopt;
    if (!bytes)
        return; // keep the last figure
    setValue(memoryLabel_, formatBytes(*bytes), memoryColor(*bytes));
}

void PerformanceWindowController::updateUptimeLabel() {
    const QVariant launched = defaults_.value(QStringLiteral("lastStartupTime"));
    // A missing or non-date value leaves the label as it is, blank if it was never set.
    if (launched.typeId() != QMetaType::QDateTime)
        return;
    // A start time in the future gives a negative count, which formatUptime shows as "0 min".
    const qint64 seconds = launched.toDateTime().secsTo(QDateTime::currentDateTimeUtc());
    setValue(uptimeLabel_, formatUptime(seconds), palette().color(QPalette::WindowText));
}

void PerformanceWindowController::showWindow() {
    // No activateWindow here, in keeping with WA_ShowWithoutActivating.
    show();
    raise();
}

} // namespace corvane
