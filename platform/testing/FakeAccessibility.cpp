/*
 * Keeps a hash from each element to a Node that holds its facts, its menu bar, its scripted read
 * failures and its logs. makeElement gives each element a fresh path from a counter; appendChild,
 * setMenuBar and failNextReads change only nodes that already exist, while facts() inserts one
 * when missing. readFacts loops over the private read, so a batch of N elements adds N requests
 * and N log entries but only one round.
 */
#include "FakeAccessibility.h"

namespace corvane::platform::testing {

AccessibilityElement FakeAccessibility::makeElement(const AccessibilityFacts& facts) {
    AccessibilityElement element(QStringLiteral("fake"),
                                 QStringLiteral("/element/%1").arg(nextElement_++));
    nodes_[element].facts = facts;
    return element;
}

AccessibilityFacts& FakeAccessibility::facts(const AccessibilityElement& element) {
    // Unlike node(), operator[] adds a node for an element the fake did not make, so later reads
    // of it answer instead of giving none.
    return nodes_[element].facts;
}

void FakeAccessibility::appendChild(const AccessibilityElement& parent,
                                    const AccessibilityElement& child) {
    if (Node* found = node(parent)) {
        // An absent children list is made empty first, so the first child gives a list of one
        // rather than being dropped.
        if (!found->facts.children)
            found->facts.children.emplace();
        found->facts.children->append(child);
    }
}

void FakeAccessibility::setApplication(qint64 processIdentifier,
                                       const AccessibilityElement& element) {
    applications_[processIdentifier] = element;
}

void FakeAccessibility::setMenuBar(const AccessibilityElement& application,
                                   const AccessibilityElement& menuBar) {
    if (Node* found = node(application))
        found->menuBar = menuBar;
}

void FakeAccessibility::failNextReads(const AccessibilityElement& element, int count) {
    // A count of zero or less means no failures, since read only fails while failingReads is above
    // zero.
    if (Node* found = node(element))
        found->failingReads = count;
}

QList<AccessibilityFactSet> FakeAccessibility::readsOf(const AccessibilityElement& element) const {
    const Node* found = node(element);
    return found ? found->reads : QList<AccessibilityFactSet>();
}

int FakeAccessibility::readCount(const AccessibilityElement& element,
                                 AccessibilityFact fact) const {
    int count = 0;
    // Example: reads asking {Role, Title} then {Title} give 2 for Title and 1 for Role.
    for (AccessibilityFactSet wanted : readsOf(element))
        count += wanted.testFlag(fact) ? 1 : 0;
    return count;
}

int FakeAccessibility::menuBarRequestCount(const AccessibilityElement& application) const {
    const Node* found = node(application);
    return found ? found->menuBarRequests : 0;
}

bool FakeAccessibility::isProcessTrusted(bool prompt) {
    trustChecks_.append(prompt);
    return trusted_;
}

AccessibilityElement FakeAccessibility::applicationElement(qint64 processIdentifier) {
    // A process with no application set gives a default-constructed element.
    return applications_.value(processIdentifier);
}

std::optional<AccessibilityElement>
FakeAccessibility::menuBar(const AccessibilityElement& application) {
    // Counted before the lookup, so requests for unknown applications still add to requestCount.
    ++requestCount_;
    Node* found = node(application);
    if (!found)
        return std::nullopt;
    ++found->menuBarRequests;
    // Gives none for a known application whose menu bar was never set.
    return found->menuBar;
}

std::optional<AccessibilityFacts> FakeAccessibility::read(const AccessibilityElement& element,
                                                          AccessibilityFactSet wanted) {
    ++requestCount_;
    Node* found = node(element);
    if (!found)
        return std::nullopt;
    // Logged before the failure check, so failed reads still appear in readsOf and readCount.
    found->reads.append(wanted);
    if (found->failingReads > 0) {
        --found->failingReads;
        return std::nullopt;
    }
    const AccessibilityFacts& held = found->facts;
    AccessibilityFacts answer;
    // Only facts that were asked for are copied; the others keep AccessibilityFacts defaults even
    // when the element holds them.
    const auto take = [wanted](AccessibilityFact fact, auto& into, const auto& from) {
        if (wanted.testFlag(fact))
            into = from;
    };
    take(AccessibilityFact::Role, answer.role, held.role);
    take(AccessibilityFact::Title, answer.title, held.title);
    take(AccessibilityFact::Enabled, answer.enabled, held.enabled);
    take(AccessibilityFact::Visible, answer.visible, held.visible);
    take(AccessibilityFact::Checked, answer.checked, held.checked);
    take(AccessibilityFact::Identifier, answer.identifier, held.identifier);
    take(AccessibilityFact::Shortcut, answer.shortcut, held.shortcut);
    take(AccessibilityFact::Children, answer.children, held.children);
    take(AccessibilityFact::PrimaryItem, answer.primaryItem, held.primaryItem);
    return answer;
}

QList<std::optional<AccessibilityFacts>>
FakeAccessibility::readFacts(const QList<AccessibilityElement>& elements,
                             AccessibilityFactSet wanted) {
    // Counts one round per call, even for an empty list.
    ++rounds_;
    QList<std::optional<AccessibilityFacts>> answers;
    answers.reserve(elements.size());
    for (const AccessibilityElement& element : elements)
        answers.append(read(element, wanted));
    return answers;
}

bool FakeAccessibility::press(const AccessibilityElement& element) {
    ++requestCount_;
    // Recorded even for unknown elements, which then answer false.
    pressed_.append(element);
    return node(element) != nullptr;
}

FakeAccessibility::Node* FakeAccessibility::node(const AccessibilityElement& element) {
    const auto found = nodes_.find(element);
    // The pointer refers into the hash; a later insert into nodes_ can invalidate it.
    return found == nodes_.end() ? nullptr : &*found;
}

const FakeAccessibility::Node* FakeAccessibility::node(const AccessibilityElement& element) const {
    const auto found = nodes_.constFind(element);
    return found == nodes_.cend() ? nullptr : &*found;
}

} // namespace corvane::platform::testing
