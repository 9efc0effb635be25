#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace corvane {

/// The application chosen in the script command editor for a command that is
/// offered only in front of one application. The application context holds
/// the one the editor uses; observers follow its change signals.
class SelectApp final : public QObject {
    Q_OBJECT
public:
    explicit SelectApp(QObject* parent = nullptr)
        : QObject(parent) {}

    /// Bundle identifier of the chosen application; empty when none is chosen.
    QString bundleIdentifier() const { return bundleIdentifier_; }
    void setBundleIdentifier(const QString& bundleIdentifier);

    /// Display name of the chosen application; none until one is chosen.
    std::optional<QString> appName() const { return appName_; }
    void setAppName(const std::optional<QString>& appName);

signals:
    void bundleIdentifierChanged(const QString& bundleIdentifier);
    void appNameChanged();

private:
    QString bundleIdentifier_;
    std::optional<QString> appName_;
};

} // namespace corvane
