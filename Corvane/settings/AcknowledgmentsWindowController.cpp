/*
 * Supplies the acknowledged projects and their bundled licence texts, and builds the window that
 * lists them. The constructor puts a bold heading above one row per repository. Each row's link
 * hands the stored URL to openURL. A project with bundled licence text gets a second link, which
 * opens a read-only text window; that window is made once per name as a direct child and reused
 * after that. showWindow centres the window on the pointer's screen only the first time it is
 * called.
 */
#include "settings/AcknowledgmentsWindowController.h"

#include "base/BackgroundWindowMover.h"
#include "base/Localization.h"
#include "base/WindowPlacement.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace corvane {

// Hashes both fields, the same two that the defaulted operator== compares, so equal items always
// hash alike.
size_t qHash(const RepositoryItem& item, size_t seed) {
    return qHashMulti(seed, item.name, item.url);
}

QList<RepositoryItem> acknowledgedRepositories() {
    const std::pair<const char*, const char*> projects[] = {
        {"Qt", "https://code.qt.io/cgit/qt/qtbase.git"},
        {"SQLite", "https://sqlite.org/src"},
        {"libplist", "https://github.com/libimobiledevice/libplist"},
        {"uriparser", "https://github.com/uriparser/uriparser"},
        {"nlohmann/json", "https://github.com/nlohmann/json"},
        {"Fuse.js", "https://github.com/krisk/Fuse"},
        {"@tabler/icons", "https://github.com/tabler/tabler-icons"},
        {"ICU", "https://github.com/unicode-org/icu"},
        {"xcb", "https://gitlab.freedesktop.org/xorg/lib/libxcb"},
        {"libpsl", "https://github.com/rockdaboot/libpsl"},
    };
    QList<RepositoryItem> items;
    for (const auto& [name, address] : projects) {
        // A strict parse; any address that fails it stops the program with qFatal the first time
        // the list is built.
        const QUrl url(QString::fromLatin1(address), QUrl::StrictMode);
        if (!url.isValid())
            qFatal("acknowledged repository address does not parse: %s", address);
        items.append({QString::fromLatin1(name), url});
    }
    return items;
}

// A linear, exact-match scan of a two-entry table. "Fuse.js" returns its resource text, while a
// name not in the table, such as "SQLite", returns an empty string. A listed name whose resource
// cannot be opened aborts the program.
QString bundledLicenceText(const QString& name) {
    const std::pair<const char*, const char*> licences[] = {
        {"Fuse.js", ":/resources/fuse.js.LICENSE"},
        {"@tabler/icons", ":/resources/glyphs.LICENSE"},
    };
    for (const auto& [project, resource] : licences) {
        if (name != QLatin1String(project))
            continue;
        QFile file(QString::fromLatin1(resource));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("the licence of %s is missing from the resources", project);
        return QString::fromUtf8(file.readAll());
    }
    return {};
}

namespace {

/// A link label: `text` as one link to `href`, reachable by mouse and keyboard.
QLabel* makeLink(const QString& href, const QString& text, QWidget* parent) {
    // Both the href and the visible name are HTML-escaped, so characters such as '&' or '<' in a
    // name show literally.
    auto* link = new QLabel(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), text.toHtmlEscaped()),
        parent);
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return link;
}

} // namespace

// With CustomizeWindowHint and only the title and close hints, the frame has no minimise or
// maximise buttons.
AcknowledgmentsWindowController::AcknowledgmentsWindowController(
    QList<RepositoryItem> repositories, std::function<void(const QUrl&)> openURL, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("AcknowledgmentsWindow"));
    BackgroundWindowMover::install(this);
    setWindowTitle(Corvane::tr("Acknowledgments"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    // Fixed at pageSize(), 320 x 280, so the user cannot resize the window.
    setFixedSize(pageSize());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);
    auto* heading =
        new QLabel(Corvane::tr("Corvane is made possible by the following projects."), this);
    heading->setObjectName(QStringLiteral("heading"));
    QFont headline = heading->font();
    headline.setBold(true);
    heading->setFont(headline);
    heading->setWordWrap(true);
    heading->setAlignment(Qt::AlignCenter);
    heading->setContentsMargins(0, 0, 0, 10);
    column->addWidget(heading);
    for (const RepositoryItem& item : repositories) {
        auto* row = new QHBoxLayout;
        auto* link = makeLink(item.url.toString(QUrl::FullyEncoded), item.name, this);
        link->setObjectName(item.name);
        const QUrl url = item.url;
        // The activated href string is ignored and the stored QUrl is passed as it is. An empty
        // openURL makes the click do nothing.
        connect(link, &QLabel::linkActivated, this, [openURL, url](const QString&) {
            if (openURL)
                openURL(url);
        });
        row->addWidget(link);
        // The text is read here only to test for emptiness; showLicence reads it again when the
        // window is first made.
        if (!bundledLicenceText(item.name).isEmpty()) {
            // This href is never followed: the handler uses only the captured project name.
            auto* licence = makeLink(QStringLiteral("licence"), Corvane::tr("License"), this);
            licence->setObjectName(item.name + QStringLiteral(" License"));
            const QString name = item.name;
            connect(licence, &QLabel::linkActivated, this,
                    [this, name](const QString&) { showLicence(name); });
            row->addWidget(licence);
        }
        row->addStretch(1);
        column->addLayout(row);
    }
    column->addStretch(1);
}

void AcknowledgmentsWindowController::showLicence(const QString& name) {
    // The window is found again by this name among direct children, so a second click on the same
    // "License" link reuses it.
    const QString objectName = name + QStringLiteral(" License Window");
    auto* window = findChild<QPlainTextEdit*>(objectName, Qt::FindDirectChildrenOnly);
    if (!window) {
        window = new QPlainTextEdit(this);
        // Qt::Window makes the child a separate top-level window while this controller still owns
        // it, so it is destroyed along with the controller.
        window->setWindowFlags(Qt::Window);
        window->setObjectName(objectName);
        window->setWindowTitle(name);
        window->setReadOnly(true);
        window->setPlainText(bundledLicenceText(name));
        window->resize(560, 480);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void AcknowledgmentsWindowController::showWindow() {
    if (!placed_) {
        // The first time: centred where the user is looking. Later it comes
        // back where it was left.
        placed_ = true;
        // placed_ is already true here, so if the pointer's screen area is empty the window keeps
        // its default position and is never centred later.
        if (const QRect area = pointerScreenArea(); !area.isEmpty()) {
            // For example, a 320 x 280 page is centred as 320 x 312, so that the frame's title bar
            // is included.
            constexpr int titleBar = 32; // the frame is not known before the first show
            move(centredOrigin(size() + QSize(0, titleBar), area));
        }
    }
    show();
    raise();
    activateWindow();
}

} // namespace corvane
