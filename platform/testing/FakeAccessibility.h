#pragma once

#include "../Accessibility.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <utility>

namespace corvane::platform::testing {

/// An in-memory accessibility tree that tests build, script and inspect.
///
/// Elements are made by the fake and hold the facts a test gives them; a read
/// answers the facts it asked for that the element holds. Every read is
/// logged per element with the facts it asked for, and every call of
/// `readFacts` counts as one round, so tests can tell what was asked, how
/// often and how many round trips it took. An element can be made to fail its
/// next reads. Reads of an element the fake did not make give none.
class FakeAccessibility final : public Accessibility {
public:
    // ---- Building the tree -------------------------------------------------

    /// A new element with `facts`.
    AccessibilityElement makeElement(const AccessibilityFacts& facts = {});
    /// The facts of `element`, to change them.
    AccessibilityFacts& facts(const AccessibilityElement& element);
    /// Appends `child` to the children of `parent` (made when missing).
    void appendChild(const AccessibilityElement& parent, const AccessibilityElement& child);
    /// Makes `element` the application element of the process `processIdentifier`.
    void setApplication(qint64 processIdentifier, const AccessibilityElement& element);
    /// Makes `menuBar` the menu bar of `application`.
    void setMenuBar(const AccessibilityElement& application, const AccessibilityElement& menuBar);

    // ---- Scripting ---------------------------------------------------------

    /// Whether `isProcessTrusted` answers true. False at start.
    void setTrusted(bool trusted) { trusted_ = trusted; }
    /// The next `count` reads of `element` give none, as for an application
    /// that does not answer.
    void failNextReads(const AccessibilityElement& element, int count = 1);

    // ---- Inspection --------------------------------------------------------

    /// The `prompt` flag of every trust check, in order.
    const QList<bool>& trustChecks() const { return trustChecks_; }
    /// The facts each read of `element` asked for, in order.
    QList<AccessibilityFactSet> readsOf(const AccessibilityElement& element) const;
    /// Reads of `element` that asked for `fact`.
    int readCount(const AccessibilityElement& element, AccessibilityFact fact) const;
    /// Menu-bar requests made for `application`.
    int menuBarRequestCount(const AccessibilityElement& application) const;
    /// Calls of `readFacts`: each is one round trip, whatever it reads.
    int roundCount() const { return rounds_; }
    /// Every request made so far (reads of each element, menu-bar requests, presses).
    int requestCount() const { return requestCount_; }
    /// Every element pressed, in order.
    const QList<AccessibilityElement>& pressedElements() const { return pressed_; }

    // ---- Accessibility -----------------------------------------------------

    bool isProcessTrusted(bool prompt) override;
    AccessibilityElement applicationElement(qint64 processIdentifier) override;
    std::optional<AccessibilityElement> menuBar(const AccessibilityElement& application) override;
    using Accessibility::readFacts;
    QList<std::optional<AccessibilityFacts>> readFacts(const QList<AccessibilityElement>& elements,
                                                       AccessibilityFactSet wanted) override;
    bool press(const AccessibilityElement& element) override;

private:
    struct Node {
        AccessibilityFacts facts;
        std::optional<AccessibilityElement> menuBar;
        int failingReads = 0;
        QList<AccessibilityFactSet> reads;
        int menuBarRequests = 0;
    };

    Node* node(const AccessibilityElement& element);
    const Node* node(const AccessibilityElement& element) const;
    std::optional<AccessibilityFacts> read(const AccessibilityElement& element,
                                           AccessibilityFactSet wanted);

    QHash<AccessibilityElement, Node> nodes_;
    QHash<qint64, AccessibilityElement> applications_;
    int nextElement_ = 1;
    bool trusted_ = false;
    QList<bool> trustChecks_;
    int rounds_ = 0;
    int requestCount_ = 0;
    QList<AccessibilityElement> pressed_;
};

} // namespace corvane::platform::testing
