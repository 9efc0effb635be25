#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

namespace corvane {

/// One project the program is built with, and its public source repository.
struct RepositoryItem {
    QString name;
    QUrl url;
    bool operator==(const RepositoryItem&) const = default;
};
size_t qHash(const RepositoryItem& item, size_t seed = 0);

/// The projects the program is built with, in the order shown.
QList<RepositoryItem> acknowledgedRepositories();

/// The licence text the program carries for the project named `name` (the
/// icon set whose images it ships, the fuzzy-search library whose behaviour
/// it reproduces); empty for a project whose licence it does not carry.
QString bundledLicenceText(const QString& name);

/// The heading and one link per project on a page of 320 x 280; a link
/// opens its repository through `openURL`. A project whose licence text the
/// program carries has a second link, "License", that shows the text in a
/// window of its own. Project names are shown as they are, never translated.
/// The window is kept once made; it can be closed but not minimised or
/// maximised. It first opens centred on the screen that holds the pointer.
class AcknowledgmentsWindowController final : public QWidget {
    Q_OBJECT
public:
    static QSize pageSize() { return {320, 280}; }

    AcknowledgmentsWindowController(QList<RepositoryItem> repositories,
                                    std::function<void(const QUrl&)> openURL,
                                    QWidget* parent = nullptr);
    void showWindow();

private:
    /// Shows the licence text of the project `name`, in the same window each time.
    void showLicence(const QString& name);

    /// Whether the window has been given its first place.
    bool placed_ = false;
};

} // namespace corvane
