#include "FakeAccessibility.h"

namespace corvane::platform::testing {

AccessibilityElement
FakeAccessibility::makeElement(const QHash<QString, AccessibilityValue>& attributes) {
    AccessibilityElement element(QStringLiteral("fake"),
                                 QStringLiteral("/element/%1").arg(nextElement_++));
    nodes_[element].attributes = attributes;
    return element;
}

void FakeAccessibility::setAttribute(const AccessibilityElement& element, const QString& name,
                                     const AccessibilityValue& value) {
    if (Node* found = node(element))
        found->attributes[name] = value;
}

void FakeAccessibility::removeAttribute(const AccessibilityElement& element, const QString& name) {
    if (Node* found = node(element))
        found->attributes.remove(name);
}

void FakeAccessibility::appendChild(const AccessibilityElement& parent,
                                    const AccessibilityElement& child) {
    Node* found = node(parent);
    if (!found)
        return;
    const QString key = QStringLiteral("AXChildren");
    QList<AccessibilityElement> children;
    if (const auto* list = std::get_if<QList<AccessibilityElement>>(&found->attributes[key]))
        children = *list;
    children.append(child);
    found->attributes[key] = children;
}

void FakeAccessibility::setApplication(qint64 processIdentifier,
                                       const AccessibilityElement& element) {
    applications_[processIdentifier] = element;
}

void FakeAccessibility::setBatchFault(const AccessibilityElement& element, BatchFault fault) {
    if (Node* found = node(element))
        found->batchFault = fault;
}

void FakeAccessibility::setBatchErrorEntry(const AccessibilityElement& element,
                                           const QString& name) {
    if (Node* found = node(element))
        found->batchErrorEntries.insert(name);
}

int FakeAccessibility::singleRequestCount(const AccessibilityElement& element,
                                          const QString& name) const {
    const Node* found = node(element);
    return found ? found->singleRequests.value(name) : 0;
}

int FakeAccessibility::singleRequestCount(const AccessibilityElement& element) const {
    const Node* found = node(element);
    int total = 0;
    if (found) {
        for (int count : found->singleRequests)
            total += count;
    }
    return total;
}

int FakeAccessibility::batchRequestCount(const AccessibilityElement& element) const {
    const Node* found = node(element);
    return found ? found->batchRequests : 0;
}

bool FakeAccessibility::isProcessTrusted(bool prompt) {
    trustChecks_.append(prompt);
    return trusted_;
}

AccessibilityElement FakeAccessibility::applicationElement(qint64 processIdentifier) {
    return applications_.value(processIdentifier);
}

AccessibilityValue FakeAccessibility::copyAttributeValue(const AccessibilityElement& element,
                                                         const QString& attribute) {
    ++requestCount_;
    Node* found = node(element);
    if (!found)
        return AccessibilityError{AccessibilityErrorKind::InvalidElement};
    ++found->singleRequests[attribute];
    const auto value = found->attributes.constFind(attribute);
    if (value == found->attributes.cend())
        return AccessibilityError{AccessibilityErrorKind::NoValue};
    return *value;
}

std::optional<QList<AccessibilityValue>>
FakeAccessibility::copyMultipleAttributeValues(const AccessibilityElement& element,
                                               const QStringList& attributes) {
    ++requestCount_;
    lastBatchAttributes_ = attributes;
    Node* found = node(element);
    if (!found)
        return std::nullopt;
    ++found->batchRequests;
    if (found->batchFault == BatchFault::Fail)
        return std::nullopt;
    QList<AccessibilityValue> values;
    for (const QString& name : attributes) {
        const auto value = found->attributes.constFind(name);
        if (value == found->attributes.cend() || found->batchErrorEntries.contains(name))
            values.append(AccessibilityError{AccessibilityErrorKind::NoValue});
        else
            values.append(*value);
    }
    if (found->batchFault == BatchFault::Short && !values.isEmpty())
        values.removeLast();
    return values;
}

bool FakeAccessibility::performAction(const AccessibilityElement& element, const QString& action) {
    ++requestCount_;
    actions_.append({element, action});
    return node(element) != nullptr;
}

FakeAccessibility::Node* FakeAccessibility::node(const AccessibilityElement& element) {
    const auto found = nodes_.find(element);
    return found == nodes_.end() ? nullptr : &*found;
}

const FakeAccessibility::Node* FakeAccessibility::node(const AccessibilityElement& element) const {
    const auto found = nodes_.constFind(element);
    return found == nodes_.cend() ? nullptr : &*found;
}

} // namespace corvane::platform::testing
