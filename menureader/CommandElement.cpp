/*
 * Wraps one accessibility element of an application's menu and reads its menu-item attributes on
 * demand, caching each answer in an optional member after the first read. The nine batch keys are
 * normally read together. readChildren asks the platform for the facts of all children of several
 * parents in one request and stores each child's values in menuItemValues_. readAttribute then
 * serves those keys from the stored values instead of querying each one alone. The last sections
 * turn characters, modifier bits and virtual key codes into text such as "⇧ ⌘ N", and turn the
 * service's Qt modifiers and keys into those bits and codes.
 */
#include "CommandElement.h"

#include "platform/Accessibility.h"
#include "platform/Services.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <utility>

namespace menuloom {

using corvane::platform::AccessibilityElement;
using corvane::platform::AccessibilityFact;
using corvane::platform::AccessibilityFacts;
using corvane::platform::AccessibilityFactSet;
using AttributeValue = CommandElement::AttributeValue;
using Key = CommandElement::AXAttributeKey;

namespace {

struct KeyName {
    Key key;
    const char* name;
};

// nameOf and fromRawValue both search this one table, which lists each of the eleven keys once, so
// a key's text form and its parsed form stay in step.
constexpr std::array<KeyName, 11> kKeyNames{{
    {Key::mainMenu, "AXMenuBar"},
    {Key::menuItemChildren, "AXChildren"},
    {Key::menuItemTitle, "AXTitle"},
    {Key::menuItemIsEnabled, "AXEnabled"},
    {Key::menuItemIsSelected, "AXMenuItemMarkChar"},
    {Key::menuItemIdentifier, "AXIdentifier"},
    {Key::menuItemCommandChar, "AXMenuItemCmdChar"},
    {Key::menuItemCommandGlyph, "AXMenuItemCmdGlyph"},
    {Key::menuItemCommandModifiers, "AXMenuItemCmdModifiers"},
    {Key::menuItemCommandVirtualKey, "AXMenuItemCmdVirtualKey"},
    {Key::menuItemPrimaryMenuItem, "AXMenuItemPrimaryUIElement"},
}};

// Takes the cached answer, reading it with `read` on first use.
template <typename T, typename Read> const T& cached(std::optional<T>& slot, Read&& read) {
    // An empty slot means "not read yet". A read that yields none or false is still stored, so a
    // failed read is not repeated.
    if (!slot)
        slot.emplace(read());
    return *slot;
}

// The attribute name of `key`, as static text.
QLatin1StringView nameOf(Key key) {
    // This is a linear search over eleven entries. A key missing from the table would get an empty
    // name.
    for (const KeyName& entry : kKeyNames) {
        if (entry.key == key)
            return QLatin1StringView(entry.name);
    }
    return {};
}

// The fact behind `key`; none for the menu bar (a request of its own) and
// the glyph (no Linux toolkit publishes one).
AccessibilityFactSet factOf(Key key) {
    // Every key is listed. The menu bar and the glyph fall through to an empty set, which
    // readAttribute treats as unreadable.
    switch (key) {
    case Key::menuItemChildren:
        return AccessibilityFact::Children;
    case Key::menuItemTitle:
        return AccessibilityFact::Title;
    case Key::menuItemIsEnabled:
        return AccessibilityFact::Enabled;
    case Key::menuItemIsSelected:
        return AccessibilityFact::Checked;
    case Key::menuItemIdentifier:
        return AccessibilityFact::Identifier;
    case Key::menuItemCommandChar:
    // These three keys share one fact, so a single read of any of them fetches the whole shortcut.
    case Key::menuItemCommandModifiers:
    case Key::menuItemCommandVirtualKey:
        return AccessibilityFact::Shortcut;
    case Key::menuItemPrimaryMenuItem:
        return AccessibilityFact::PrimaryItem;
    case Key::mainMenu:
    case Key::menuItemCommandGlyph:
        break;
    }
    return {};
}

// What a batch read asks for: the facts of the nine batch keys, and whether
// the element is hidden.
AccessibilityFactSet batchFacts() {
    // Visible is not a batch key. It is added so that takeBatches can drop hidden children.
    AccessibilityFactSet facts = AccessibilityFact::Visible;
    for (Key key : CommandElement::batchKeys())
        facts |= factOf(key);
    return facts;
}

// The value of `key` in `facts`; none when the facts do not hold it.
std::optional<AttributeValue> valueOf(Key key, const AccessibilityFacts& facts) {
    switch (key) {
    case Key::menuItemChildren:
        if (facts.children)
            return *facts.children;
        break;
    case Key::menuItemTitle:
        if (facts.title)
            return *facts.title;
        break;
    case Key::menuItemIsEnabled:
        if (facts.enabled)
            return *facts.enabled;
        break;
    case Key::menuItemIsSelected:
        // The mark is there only while the item is checked.
        if (facts.checked == true)
            return QStringLiteral("\u2713"); // ✓
        break;
    case Key::menuItemIdentifier:
        if (facts.identifier)
            return *facts.identifier;
        break;
    case Key::menuItemCommandChar:
        if (facts.shortcut && !facts.shortcut->character.isEmpty())
            return facts.shortcut->character;
        break;
    case Key::menuItemCommandModifiers:
        // Every shortcut gives a modifier value, even one with no modifiers: that case gives 0x08,
        // meaning no ⌘.
        if (facts.shortcut)
            return CommandElement::modifierFlags(facts.shortcut->modifiers);
        break;
    case Key::menuItemCommandVirtualKey:
        if (facts.shortcut) {
            // The virtual key is left out when the Qt key has no code. The character then carries
            // the shortcut.
            if (const std::optional<qint64> code =
                    CommandElement::virtualKeyCode(facts.shortcut->key))
                return *code;
        }
        break;
    case Key::menuItemPrimaryMenuItem:
        if (facts.primaryItem)
            return *facts.primaryItem;
        break;
    case Key::mainMenu:
    case Key::menuItemCommandGlyph:
        break;
    }
    return std::nullopt;
}

// The map holds only keys that had a value, so a missing key means the batch could not read that
// attribute.
CommandElement::MenuItemValues valuesOf(const AccessibilityFacts& facts) {
    CommandElement::MenuItemValues values;
    for (Key key : CommandElement::batchKeys()) {
        if (std::optional<AttributeValue> value = valueOf(key, facts))
            values.insert(key, std::move(*value));
    }
    return values;
}

} // namespace

QString rawValue(CommandElement::AXAttributeKey key) {
    return QString(nameOf(key));
}

template <>
std::optional<CommandElement::AXAttributeKey>
fromRawValue<CommandElement::AXAttributeKey>(const QString& text) {
    // The comparison is exact and case-sensitive. Text that matches no name gives none.
    for (const KeyName& entry : kKeyNames) {
        if (text == QLatin1String(entry.name))
            return entry.key;
    }
    return std::nullopt;
}

// Hashing by name is consistent with key equality, because each key has its own name in kKeyNames.
size_t qHash(CommandElement::AXAttributeKey key, size_t seed) {
    return ::qHash(nameOf(key), seed);
}

// mainMenu and menuItemCommandGlyph are left out. They have no batch fact and are always read
// singly.
const QList<Key>& CommandElement::batchKeys() {
    static const QList<Key> keys{
        Key::menuItemChildren,         Key::menuItemTitle,
        Key::menuItemIsEnabled,        Key::menuItemIsSelected,
        Key::menuItemIdentifier,       Key::menuItemCommandChar,
        Key::menuItemCommandModifiers, Key::menuItemCommandVirtualKey,
        Key::menuItemPrimaryMenuItem,
    };
    return keys;
}

CommandElement::CommandElement(AccessibilityElement element, QString bundleIdentifier)
    : element_(std::move(element))
    , bundleIdentifier_(std::move(bundleIdentifier)) {}

// ---- Cached attributes ------------------------------------------------------

std::shared_ptr<CommandElement> CommandElement::mainMenu() {
    // The menu bar element gets the same bundle identifier as this element. A missing menu bar is
    // cached as nullptr and is not asked for again.
    return cached(mainMenu_, [this]() -> std::shared_ptr<CommandElement> {
        const auto menuBar = readObjectAttribute<AccessibilityElement>(Key::mainMenu);
        if (!menuBar)
            return nullptr;
        return std::make_shared<CommandElement>(*menuBar, bundleIdentifier_);
    });
}

const QList<std::shared_ptr<CommandElement>>& CommandElement::children() {
    // readChildren always fills children_ for this element, because each parent it reads is given
    // a list, empty when no children could be read. That makes the dereference valid.
    readChildren({this});
    return *children_;
}

void CommandElement::readChildren(const QList<CommandElement*>& parents) {
    QList<CommandElement*> reading;
    QList<QList<std::shared_ptr<CommandElement>>> wrapped;
    QList<AccessibilityElement> elements;
    for (CommandElement* parent : parents) {
        // Parents whose children were already read are skipped, so repeated calls make no new
        // platform requests.
        if (parent->children_)
            continue;
        QList<std::shared_ptr<CommandElement>> children;
        // This goes through readAttribute, so a parent that already holds batch values takes its
        // children list from them.
        if (const auto list = parent->readArrayAttribute(Key::menuItemChildren)) {
            children.reserve(list->size());
            for (const AccessibilityElement& child : *list)
                children.append(std::make_shared<CommandElement>(child, parent->bundleIdentifier_));
            // All children are gathered into one flat list in parent order. The offsets below cut
            // the answers back into each parent's share.
            elements.append(*list);
        }
        reading.append(parent);
        wrapped.append(std::move(children));
    }
    // When every parent was already read, nothing is asked of the platform.
    if (reading.isEmpty())
        return;
    // The walks read every child next: their batches are asked for at once.
    const QList<std::optional<AccessibilityFacts>> answers =
        elements.isEmpty() ? QList<std::optional<AccessibilityFacts>>()
                           : corvane::platform::accessibility().readFacts(elements, batchFacts());
    qsizetype offset = 0;
    // Example: parent A has 3 children and parent B has 2, so there are 5 answers. A takes mid(0,
    // 3) and B takes mid(3, 2). A parent with no children takes an empty slice and keeps the
    // offset where it was.
    for (qsizetype index = 0; index < reading.size(); ++index) {
        const qsizetype count = wrapped.at(index).size();
        reading.at(index)->children_.emplace(
            takeBatches(wrapped.at(index), answers.mid(offset, count)));
        offset += count;
    }
}

QList<std::shared_ptr<CommandElement>>
CommandElement::takeBatches(const QList<std::shared_ptr<CommandElement>>& children,
                            const QList<std::optional<AccessibilityFacts>>& answers) {
    // Some toolkits (Qt) mark every item of a closed menu as not visible; the
    // mark tells a hidden item only where some sibling is marked visible.
    const bool visibilityKnown =
        std::any_of(answers.cbegin(), answers.cend(),
                    [](const auto& answer) { return answer && answer->visible == true; });
    QList<std::shared_ptr<CommandElement>> shown;
    shown.reserve(children.size());
    for (qsizetype index = 0; index < children.size(); ++index) {
        // value() gives an empty answer for an index past the end, so a shorter answer list only
        // leaves the trailing children without batches.
        const std::optional<AccessibilityFacts>& answer = answers.value(index);
        // A child without an answer gets none: its attributes are read singly.
        children.at(index)->menuItemValues_.emplace(answer ? std::optional(valuesOf(*answer))
                                                           : std::nullopt);
        if (visibilityKnown && answer && answer->visible == false)
            continue;
        shown.append(children.at(index));
    }
    return shown;
}

std::optional<QString> CommandElement::title() {
    return cached(title_, [this] { return readStringAttribute(Key::menuItemTitle); });
}

std::optional<bool> CommandElement::isEnabled() {
    return cached(isEnabled_, [this] { return readBoolAttribute(Key::menuItemIsEnabled); });
}

// Only the mark's presence matters here. valueOf gives a mark only for checked items, so false or
// unknown both read as no checkmark.
bool CommandElement::withCheckmark() {
    return cached(withCheckmark_,
                  [this] { return readStringAttribute(Key::menuItemIsSelected).has_value(); });
}

std::optional<QString> CommandElement::identifier() {
    // Example: bundle B, raw identifier R and title T give "B|R|T". Without R this gives "B|T",
    // and without T it gives "B|R". With neither, the identifier is none.
    return cached(identifier_, [this]() -> std::optional<QString> {
        const std::optional<QString> raw = rawIdentifier();
        const std::optional<QString> name = title();
        const QString separator = QStringLiteral("|");
        if (raw && name)
            return bundleIdentifier_ + separator + *raw + separator + *name;
        if (raw)
            return bundleIdentifier_ + separator + *raw;
        if (name)
            return bundleIdentifier_ + separator + *name;
        return std::nullopt;
    });
}

std::optional<QString> CommandElement::rawIdentifier() {
    return cached(rawIdentifier_, [this] { return readStringAttribute(Key::menuItemIdentifier); });
}

std::optional<QString> CommandElement::commandChar() {
    return cached(commandChar_, [this] { return readStringAttribute(Key::menuItemCommandChar); });
}

std::optional<qint64> CommandElement::commandModifiers() {
    return cached(commandModifiers_,
                  [this] { return readObjectAttribute<qint64>(Key::menuItemCommandModifiers); });
}

std::optional<qint64> CommandElement::commandVirtualKey() {
    return cached(commandVirtualKey_,
                  [this] { return readObjectAttribute<qint64>(Key::menuItemCommandVirtualKey); });
}

std::optional<AccessibilityElement> CommandElement::primaryMenuItem() {
    return cached(primaryMenuItem_, [this] {
        return readObjectAttribute<AccessibilityElement>(Key::menuItemPrimaryMenuItem);
    });
}

QString CommandElement::keyboardShortcut() {
    return cached(keyboardShortcut_, [this] {
        // Missing modifiers count as 0, which modifierSymbols shows as "⌘". A missing virtual key
        // counts as 0, which matches no name. So an item with only the character "N" reads "⌘ N".
        const std::optional<QString> character = commandChar();
        return shortcutText(character, commandModifiers().value_or(0),
                            commandVirtualKey().value_or(0));
    });
}

const std::optional<CommandElement::MenuItemValues>& CommandElement::menuItemValues() {
    // The outer optional records that the batch was tried. The inner none means the batch failed
    // and single reads are used.
    return cached(menuItemValues_, [this] { return readMenuItemValues(); });
}

// ---- Readers ----------------------------------------------------------------

std::optional<AttributeValue> CommandElement::readAttribute(AXAttributeKey key) {
    // Batch keys answer from the batch whenever it succeeded: an attribute the
    // batch could not read is absent, and is not asked for again on its own.
    if (batchKeys().contains(key)) {
        // When the batch failed, this is skipped and the key is read singly below.
        if (const std::optional<MenuItemValues>& values = menuItemValues()) {
            const auto found = values->constFind(key);
            if (found == values->cend())
                return std::nullopt;
            return *found;
        }
    }
    corvane::platform::Accessibility& accessibility = corvane::platform::accessibility();
    // The menu bar has a request of its own, not a fact.
    if (key == Key::mainMenu) {
        if (const std::optional<AccessibilityElement> menuBar = accessibility.menuBar(element_))
            return *menuBar;
        return std::nullopt;
    }
    // The glyph has no fact and so is always none.
    const AccessibilityFactSet fact = factOf(key);
    if (!fact)
        return std::nullopt;
    // A single read asks only for this key's fact. valueOf then picks the value out of the answer.
    const std::optional<AccessibilityFacts> facts = accessibility.readFacts(element_, fact);
    if (!facts)
        return std::nullopt;
    return valueOf(key, *facts);
}

// These typed readers give none when the value holds a different alternative. They never convert.
std::optional<QString> CommandElement::readStringAttribute(AXAttributeKey key) {
    const std::optional<AttributeValue> value = readAttribute(key);
    if (value) {
        if (const QString* text = std::get_if<QString>(&*value))
            return *text;
    }
    return std::nullopt;
}

std::optional<QList<AccessibilityElement>> CommandElement::readArrayAttribute(AXAttributeKey key) {
    const std::optional<AttributeValue> value = readAttribute(key);
    if (value) {
        if (const auto* list = std::get_if<QList<AccessibilityElement>>(&*value))
            return *list;
    }
    return std::nullopt;
}

std::optional<bool> CommandElement::readBoolAttribute(AXAttributeKey key) {
    const std::optional<AttributeValue> value = readAttribute(key);
    if (value) {
        if (const bool* flag = std::get_if<bool>(&*value))
            return *flag;
    }
    return std::nullopt;
}

std::optional<CommandElement::MenuItemValues> CommandElement::readMenuItemValues() {
    // This is a batch for this one element, used when no parent's readChildren supplied one.
    const std::optional<AccessibilityFacts> facts =
        corvane::platform::accessibility().readFacts(element_, batchFacts());
    if (!facts)
        return std::nullopt;
    return valuesOf(*facts);
}

// ---- Shortcut text ----------------------------------------------------------

QString CommandElement::modifierSymbols(qint64 modifiers) {
    // Only the low eight bits count. 0x10 adds fn, 0x04 ⌃, 0x02 ⌥ and 0x01 ⇧, in that order.
    // Example: 0x01 gives "⇧ ⌘", 0x0A gives "⌥", and 0x08 alone gives an empty string.
    const qint64 flags = modifiers & 0xFF;
    QStringList symbols;
    if (flags & 0x10)
        symbols.append(QStringLiteral("fn"));
    if (flags & 0x04)
        symbols.append(QStringLiteral("\u2303")); // ⌃
    if (flags & 0x02)
        symbols.append(QStringLiteral("\u2325")); // ⌥
    if (flags & 0x01)
        symbols.append(QStringLiteral("\u21E7")); // ⇧
    // The bit is inverted: ⌘ is shown unless 0x08 is set.
    if (!(flags & 0x08))
        symbols.append(QStringLiteral("\u2318")); // ⌘
    return symbols.join(QLatin1Char(' '));
}

QString CommandElement::shortcutText(const std::optional<QString>& commandChar, qint64 modifiers,
                                     qint64 virtualKey) {
    const QHash<qint64, QString>& names = virtualKeyNames();
    QString keyText;
    if (!commandChar || commandChar->isEmpty()) {
        // Without a character, only a virtual key from the table gives text. Otherwise the result
        // is empty even when modifiers are set.
        if (virtualKey < 1 || !names.contains(virtualKey))
            return QString();
        keyText = names.value(virtualKey);
    } else {
        // Only the first scalar decides. toUcs4 has at least one element because empty characters
        // were handled above.
        const char32_t c = commandChar->toUcs4().constFirst();
        // Control covers everything below 0x21 (space included), DEL, and the range 0xF700–0xF8FF.
        // Example: a space character with virtual key 49 gives "␣".
        const bool control = c < 0x21 || c == 0x7F || (c >= 0xF700 && c <= 0xF8FF);
        if (control && names.contains(virtualKey)) {
            keyText = names.value(virtualKey);
        } else {
            // This is reached by a control character whose virtual key has no name, or by any
            // ordinary character. Ordinary characters always take the default branch and show as
            // themselves.
            switch (c) {
            case 8:
                keyText = QStringLiteral("\u232B"); // ⌫
                break;
            case 9:
                keyText = QStringLiteral("\u21E5"); // ⇥
                break;
            case 13:
                keyText = QStringLiteral("\u21A9"); // ↩
                break;
            case 0xF700:
                keyText = QStringLiteral("\u25B2"); // ▲
                break;
            case 0xF701:
                keyText = QStringLiteral("\u25BC"); // ▼
                break;
            case 0xF702:
                keyText = QStringLiteral("\u25C0"); // ◀
                break;
            case 0xF703:
                keyText = QStringLiteral("\u25B6"); // ▶
                break;
            case 0x7F:
                keyText = QStringLiteral("\u2326"); // ⌦
                break;
            default:
                keyText = *commandChar;
                break;
            }
        }
    }
    // Example: character "N" with modifiers 0x01 gives "⇧ ⌘" + " " + "N".
    const QString symbols = modifierSymbols(modifiers);
    // With no symbols (only 0x08 set), the key text stands alone with no leading space.
    if (symbols.isEmpty())
        return keyText;
    return symbols + QLatin1Char(' ') + keyText;
}

const QHash<qint64, QString>& CommandElement::virtualKeyNames() {
    // The F1–F20 codes here must stay in the same order as functionKeys in virtualKeyCode, so that
    // a code round-trips to its key name.
    static const QHash<qint64, QString> names{
        {36, QStringLiteral("\u21A9")}, // Return ↩
        {76, QStringLiteral("\u2324")}, // keypad Enter ⌤
        {71, QStringLiteral("\u2327")}, // keypad Clear ⌧
        {48, QStringLiteral("\u21E5")}, // Tab ⇥
        {49, QStringLiteral("\u2423")}, // Space ␣
        {51, QStringLiteral("\u232B")}, // Delete ⌫
        {53, QStringLiteral("\u238B")}, // Escape ⎋
        {57, QStringLiteral("\u21EA")}, // Caps Lock ⇪
        {63, QStringLiteral("fn")},     // Function
        {122, QStringLiteral("F1")},
        {120, QStringLiteral("F2")},
        {99, QStringLiteral("F3")},
        {118, QStringLiteral("F4")},
        {96, QStringLiteral("F5")},
        {97, QStringLiteral("F6")},
        {98, QStringLiteral("F7")},
        {100, QStringLiteral("F8")},
        {101, QStringLiteral("F9")},
        {109, QStringLiteral("F10")},
        {103, QStringLiteral("F11")},
        {111, QStringLiteral("F12")},
        {105, QStringLiteral("F13")},
        {107, QStringLiteral("F14")},
        {113, QStringLiteral("F15")},
        {106, QStringLiteral("F16")},
        {64, QStringLiteral("F17")},
        {79, QStringLiteral("F18")},
        {80, QStringLiteral("F19")},
        {90, QStringLiteral("F20")},
        {115, QStringLiteral("\u2196")},       // Home ↖
        {116, QStringLiteral("\u21DE")},       // Page Up ⇞
        {117, QStringLiteral("\u2326")},       // Forward Delete ⌦
        {119, QStringLiteral("\u2198")},       // End ↘
        {121, QStringLiteral("\u21DF")},       // Page Down ⇟
        {123, QStringLiteral("\u25C0\uFE0E")}, // Left Arrow ◀︎ (text presentation)
        {124, QStringLiteral("\u25B6\uFE0E")}, // Right Arrow ▶︎ (text presentation)
        {125, QStringLiteral("\u25BC")},       // Down Arrow ▼
        {126, QStringLiteral("\u25B2")},       // Up Arrow ▲
    };
    return names;
}

// ---- From the accessibility service's words ---------------------------------

qint64 CommandElement::modifierFlags(Qt::KeyboardModifiers modifiers) {
    // Qt's Control sets no bit: its absence sets 0x08. That makes Control read as ⌘ in
    // modifierSymbols. fn (0x10) is never set. Example: Control+Shift gives 0x01, shown as "⇧ ⌘".
    qint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= 0x01;
    if (modifiers & Qt::AltModifier)
        flags |= 0x02;
    if (modifiers & Qt::MetaModifier)
        flags |= 0x04;
    if (!(modifiers & Qt::ControlModifier))
        flags |= 0x08;
    return flags;
}

std::optional<qint64> CommandElement::virtualKeyCode(Qt::Key key) {
    // The table is built once, on first use; the language makes initialising a static local happen
    // exactly once. Backtab shares Tab's code 48.
    static const QHash<int, qint64> codes = [] {
        QHash<int, qint64> table{
            {Qt::Key_Return, 36},    {Qt::Key_Enter, 76},     {Qt::Key_Clear, 71},
            {Qt::Key_Tab, 48},       {Qt::Key_Backtab, 48},   {Qt::Key_Space, 49},
            {Qt::Key_Backspace, 51}, {Qt::Key_Escape, 53},    {Qt::Key_CapsLock, 57},
            {Qt::Key_Home, 115},     {Qt::Key_PageUp, 116},   {Qt::Key_Delete, 117},
            {Qt::Key_End, 119},      {Qt::Key_PageDown, 121}, {Qt::Key_Left, 123},
            {Qt::Key_Right, 124},    {Qt::Key_Down, 125},     {Qt::Key_Up, 126},
        };
        const qint64 functionKeys[] = {122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                       103, 111, 105, 107, 113, 106, 64, 79,  80,  90};
        // This relies on Qt::Key_F1 through Key_F20 being consecutive enum values. The code for F1
        // + index is functionKeys[index].
        for (int index = 0; index < 20; ++index)
            table.insert(Qt::Key_F1 + index, functionKeys[index]);
        return table;
    }();
    // Keys outside the table, letters among them, give none.
    const auto found = codes.constFind(int(key));
    if (found == codes.cend())
        return std::nullopt;
    return *found;
}

} // namespace menuloom
