#include "CommandElement.h"

#include "platform/Accessibility.h"
#include "platform/Services.h"

#include <QStringList>
#include <array>
#include <utility>

namespace menuloom {

using corvane::platform::AccessibilityElement;
using corvane::platform::AccessibilityValue;
using Key = CommandElement::AXAttributeKey;

namespace {

struct KeyName {
    Key key;
    const char* name;
};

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
    if (!slot)
        slot.emplace(read());
    return *slot;
}

// The attribute name of `key`, as static text.
QLatin1StringView nameOf(Key key) {
    for (const KeyName& entry : kKeyNames) {
        if (entry.key == key)
            return QLatin1StringView(entry.name);
    }
    return {};
}

// The attribute names of the batch keys, in request order.
const QStringList& batchAttributeNames() {
    static const QStringList names = [] {
        QStringList list;
        for (Key key : CommandElement::batchKeys())
            list.append(rawValue(key));
        return list;
    }();
    return names;
}

} // namespace

QString rawValue(CommandElement::AXAttributeKey key) {
    return QString(nameOf(key));
}

template <>
std::optional<CommandElement::AXAttributeKey>
fromRawValue<CommandElement::AXAttributeKey>(const QString& text) {
    for (const KeyName& entry : kKeyNames) {
        if (text == QLatin1String(entry.name))
            return entry.key;
    }
    return std::nullopt;
}

size_t qHash(CommandElement::AXAttributeKey key, size_t seed) {
    return ::qHash(nameOf(key), seed);
}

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
    return cached(mainMenu_, [this]() -> std::shared_ptr<CommandElement> {
        const auto menuBar = readObjectAttribute<AccessibilityElement>(Key::mainMenu);
        if (!menuBar)
            return nullptr;
        return std::make_shared<CommandElement>(*menuBar, bundleIdentifier_);
    });
}

const QList<std::shared_ptr<CommandElement>>& CommandElement::children() {
    return cached(children_, [this] {
        QList<std::shared_ptr<CommandElement>> wrapped;
        if (const auto elements = readArrayAttribute(Key::menuItemChildren)) {
            wrapped.reserve(elements->size());
            for (const AccessibilityElement& child : *elements)
                wrapped.append(std::make_shared<CommandElement>(child, bundleIdentifier_));
        }
        return wrapped;
    });
}

std::optional<QString> CommandElement::title() {
    return cached(title_, [this] { return readStringAttribute(Key::menuItemTitle); });
}

std::optional<bool> CommandElement::isEnabled() {
    return cached(isEnabled_, [this] { return readBoolAttribute(Key::menuItemIsEnabled); });
}

bool CommandElement::withCheckmark() {
    return cached(withCheckmark_,
                  [this] { return readStringAttribute(Key::menuItemIsSelected).has_value(); });
}

std::optional<QString> CommandElement::identifier() {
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
        const std::optional<QString> character = commandChar();
        return shortcutText(character, commandModifiers().value_or(0),
                            commandVirtualKey().value_or(0));
    });
}

const std::optional<CommandElement::MenuItemValues>& CommandElement::menuItemValues() {
    return cached(menuItemValues_, [this] { return readMenuItemValues(); });
}

// ---- Readers ----------------------------------------------------------------

std::optional<AccessibilityValue> CommandElement::readAttribute(AXAttributeKey key) {
    // Batch keys answer from the batch whenever it succeeded: an attribute the
    // batch could not read is absent, and is not asked for again on its own.
    if (batchKeys().contains(key)) {
        if (const std::optional<MenuItemValues>& values = menuItemValues()) {
            const auto found = values->constFind(key);
            if (found == values->cend())
                return std::nullopt;
            return *found;
        }
    }
    AccessibilityValue value =
        corvane::platform::accessibility().copyAttributeValue(element_, rawValue(key));
    if (corvane::platform::isAccessibilityError(value))
        return std::nullopt;
    return value;
}

std::optional<QString> CommandElement::readStringAttribute(AXAttributeKey key) {
    const std::optional<AccessibilityValue> value = readAttribute(key);
    if (value) {
        if (const QString* text = std::get_if<QString>(&*value))
            return *text;
    }
    return std::nullopt;
}

std::optional<QList<AccessibilityElement>> CommandElement::readArrayAttribute(AXAttributeKey key) {
    const std::optional<AccessibilityValue> value = readAttribute(key);
    if (value) {
        if (const auto* list = std::get_if<QList<AccessibilityElement>>(&*value))
            return *list;
    }
    return std::nullopt;
}

std::optional<bool> CommandElement::readBoolAttribute(AXAttributeKey key) {
    const std::optional<AccessibilityValue> value = readAttribute(key);
    if (value) {
        if (const bool* flag = std::get_if<bool>(&*value))
            return *flag;
    }
    return std::nullopt;
}

std::optional<CommandElement::MenuItemValues> CommandElement::readMenuItemValues() {
    const QList<Key>& keys = batchKeys();
    const std::optional<QList<AccessibilityValue>> answer =
        corvane::platform::accessibility().copyMultipleAttributeValues(element_,
                                                                       batchAttributeNames());
    if (!answer || answer->size() != keys.size())
        return std::nullopt;

    MenuItemValues values;
    for (qsizetype index = 0; index < keys.size(); ++index) {
        const AccessibilityValue& value = answer->at(index);
        if (!corvane::platform::isAccessibilityError(value))
            values.insert(keys.at(index), value);
    }
    return values;
}

// ---- Shortcut text ----------------------------------------------------------

QString CommandElement::modifierSymbols(qint64 modifiers) {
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
    if (!(flags & 0x08))
        symbols.append(QStringLiteral("\u2318")); // ⌘
    return symbols.join(QLatin1Char(' '));
}

QString CommandElement::shortcutText(const std::optional<QString>& commandChar, qint64 modifiers,
                                     qint64 virtualKey) {
    const QHash<qint64, QString>& names = virtualKeyNames();
    QString keyText;
    if (!commandChar || commandChar->isEmpty()) {
        if (virtualKey < 1 || !names.contains(virtualKey))
            return QString();
        keyText = names.value(virtualKey);
    } else {
        const char32_t c = commandChar->toUcs4().constFirst();
        const bool control = c < 0x21 || c == 0x7F || (c >= 0xF700 && c <= 0xF8FF);
        if (control && names.contains(virtualKey)) {
            keyText = names.value(virtualKey);
        } else {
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
    const QString symbols = modifierSymbols(modifiers);
    if (symbols.isEmpty())
        return keyText;
    return symbols + QLatin1Char(' ') + keyText;
}

const QHash<qint64, QString>& CommandElement::virtualKeyNames() {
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

} // namespace menuloom
