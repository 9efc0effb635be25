#pragma once

#include "../Accessibility.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <utility>

namespace corvane::platform::testing {

/// An in-memory accessibility tree that tests build, script and inspect.
///
/// Elements are made by the fake and hold named attribute values; a missing
/// attribute fails a single request with `NoValue` and is an error entry in a
/// batch answer. Every request is counted per element and attribute, so tests
/// can tell what was asked and how often. A batch request can be made to fail
/// as a whole, to come back one value short, or to hold an error entry for an
/// attribute that a single request would answer. Requests on an element the
/// fake did not make fail with `InvalidElement`.
class FakeAccessibility final : public Accessibility {
public:
    /// How the batch request for one element is answered.
    enum class BatchFault {
        None,  ///< one value or error entry per attribute asked
        Fail,  ///< the request fails as a whole (no answer)
        Short, ///< the answer misses its last value
    };

    // ---- Building the tree -------------------------------------------------

    /// A new element with `attributes`.
    AccessibilityElement makeElement(const QHash<QString, AccessibilityValue>& attributes = {});
    /// Sets (or replaces) one attribute.
    void setAttribute(const AccessibilityElement& element, const QString& name,
                      const AccessibilityValue& value);
    /// Removes one attribute: it then has no value.
    void removeAttribute(const AccessibilityElement& element, const QString& name);
    /// Appends `child` to the "AXChildren" list of `parent` (made when missing).
    void appendChild(const AccessibilityElement& parent, const AccessibilityElement& child);
    /// Makes `element` the application element of the process `processIdentifier`.
    void setApplication(qint64 processIdentifier, const AccessibilityElement& element);

    // ---- Scripting ---------------------------------------------------------

    /// Whether `isProcessTrusted` answers true. False at start.
    void setTrusted(bool trusted) { trusted_ = trusted; }
    /// How batch requests on `element` are answered.
    void setBatchFault(const AccessibilityElement& element, BatchFault fault);
    /// Batch answers for `element` hold an error entry for `name` even when the
    /// attribute has a value (a single request still answers it).
    void setBatchErrorEntry(const AccessibilityElement& element, const QString& name);

    // ---- Inspection --------------------------------------------------------

    /// The `prompt` flag of every trust check, in order.
    const QList<bool>& trustChecks() const { return trustChecks_; }
    /// Single requests made for `name` of `element`.
    int singleRequestCount(const AccessibilityElement& element, const QString& name) const;
    /// Single requests made for any attribute of `element`.
    int singleRequestCount(const AccessibilityElement& element) const;
    /// Batch requests made for `element`.
    int batchRequestCount(const AccessibilityElement& element) const;
    /// Attribute names of the last batch request, in the order asked.
    const QStringList& lastBatchAttributes() const { return lastBatchAttributes_; }
    /// Every request made so far (single and batch, all elements).
    int requestCount() const { return requestCount_; }
    /// Every action performed, in order: the element and the action's name.
    const QList<std::pair<AccessibilityElement, QString>>& performedActions() const {
        return actions_;
    }

    // ---- Accessibility -----------------------------------------------------

    bool isProcessTrusted(bool prompt) override;
    AccessibilityElement applicationElement(qint64 processIdentifier) override;
    AccessibilityValue copyAttributeValue(const AccessibilityElement& element,
                                          const QString& attribute) override;
    std::optional<QList<AccessibilityValue>>
    copyMultipleAttributeValues(const AccessibilityElement& element,
                                const QStringList& attributes) override;
    bool performAction(const AccessibilityElement& element, const QString& action) override;

private:
    struct Node {
        QHash<QString, AccessibilityValue> attributes;
        BatchFault batchFault = BatchFault::None;
        QSet<QString> batchErrorEntries;
        QHash<QString, int> singleRequests;
        int batchRequests = 0;
    };

    Node* node(const AccessibilityElement& element);
    const Node* node(const AccessibilityElement& element) const;

    QHash<AccessibilityElement, Node> nodes_;
    QHash<qint64, AccessibilityElement> applications_;
    int nextElement_ = 1;
    bool trusted_ = false;
    QList<bool> trustChecks_;
    QStringList lastBatchAttributes_;
    int requestCount_ = 0;
    QList<std::pair<AccessibilityElement, QString>> actions_;
};

} // namespace corvane::platform::testing
