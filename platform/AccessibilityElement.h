#pragma once

#include <QHashFunctions>
#include <QString>

namespace corvane::platform {

/// One element of another application's accessibility tree: the application
/// itself, a window, its menu bar, a menu or a menu item.
///
/// A plain value that names the element; it holds no connection and reads
/// nothing. Two references are equal when they name the same element. On Linux
/// the owner is the application's name on the accessibility bus and the path
/// is the element's object path there; fakes use any texts they like.
class AccessibilityElement final {
public:
    /// The null reference: it names no element, and every request on it fails.
    AccessibilityElement() = default;
    AccessibilityElement(QString owner, QString path)
        : owner_(std::move(owner))
        , path_(std::move(path)) {}

    /// Who answers for the element.
    const QString& owner() const { return owner_; }
    /// Where the element is within its owner.
    const QString& path() const { return path_; }
    /// True for the default-made reference.
    bool isNull() const { return owner_.isEmpty() && path_.isEmpty(); }

    friend bool operator==(const AccessibilityElement&, const AccessibilityElement&) = default;

private:
    QString owner_;
    QString path_;
};

inline size_t qHash(const AccessibilityElement& element, size_t seed = 0) {
    return qHashMulti(seed, element.owner(), element.path());
}

} // namespace corvane::platform
