// The key-binding texts applications publish on the accessibility bus for
// their menu items, read into shortcuts and shown as shortcut texts. Input:
// the binding text, then (after a NUL byte) the item's title.

#include "FuzzInput.h"
#include "menureader/CommandElement.h"
#include "platform/linux/AtSpiKeyBinding.h"

using namespace corvane;
using ::menuloom::CommandElement;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QString> parts = fuzz::textParts(data, size, 2);
    const auto shortcut = platform::linux_impl::AtSpiKeyBinding::parse(parts[0], parts[1]);
    if (!shortcut)
        return 0;
    // A shortcut names its key by character or as a key without one.
    fuzz::expect(shortcut->character.isEmpty() != (shortcut->key == Qt::Key_unknown));
    fuzz::expect(!shortcut->modifiers.testFlag(Qt::KeypadModifier));
    const std::optional<QString> character =
        shortcut->character.isEmpty() ? std::nullopt : std::optional<QString>(shortcut->character);
    CommandElement::shortcutText(character, CommandElement::modifierFlags(shortcut->modifiers),
                                 CommandElement::virtualKeyCode(shortcut->key).value_or(0));
    return 0;
}
