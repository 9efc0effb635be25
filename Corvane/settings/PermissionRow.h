#pragma once

#include <QWidget>

class QLabel;
class QHBoxLayout;

namespace corvane {

/// The shared look of a permission row: a title, a flexible space, and either
/// the accent-coloured checkmark (granted) or the status element of the row
/// (missing); below it the explanation, shown while the permission is missing
/// or always when asked to.
class PermissionRow : public QWidget {
    Q_OBJECT
public:
    PermissionRow(const QString& title, const QString& description, bool alwaysShowDescription,
                  QWidget* missingElement, QWidget* parent = nullptr);

    bool isGranted() const { return granted_; }
    bool isDescriptionShown() const;

protected:
    /// Switches between the checkmark and the missing element.
    void showGranted(bool granted);

private:
    bool alwaysShowDescription_;
    bool granted_ = false;
    QLabel* checkmark_;
    QWidget* missing_;
    QLabel* description_;
};

} // namespace corvane
