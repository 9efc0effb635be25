// The key-binding texts applications publish on the accessibility bus for
// their menu items, read into shortcuts and shown as shortcut texts. Input:
// the binding text, then (after a NUL byte) the item's title.

#include "FuzzInput.h"
#include "menureader/CommandElement.h"
#include "platform/linux/AtSpiKeyBinding.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QString> parts = fuzz::textParts(data, size, 2);
    const auto binding = platform::linux_impl::AtSpiKeyBinding::parse(parts[0], parts[1]);
    if (!binding)
        return 0;
    fuzz::expect(binding->character.has_value() || binding->virtualKey.has_value());
    ::menuloom::CommandElement::shortcutText(binding->character, binding->modifiers,
                                             binding->virtualKey.value_or(0));
    return 0;
}
