/*
 * Decides whether a key pressed while the command bar has focus should be passed on to the
 * frontmost application. `forwardKeyEventToFrontmostApp` reads the current event and rejects keys
 * the bar or its field keeps for itself. It forwards the rest by posting a copy of the key through
 * the platform key-event service, and returns whether it did.
 */
#include "run/KeyForwarding.h"

#include "base/AppFacts.h"
#include "platform/CurrentEvent.h"
#include "platform/KeyEvents.h"
#include "platform/Queues.h"
#include "platform/Services.h"
#include "run/AppShell.h"

namespace corvane {

namespace Flag = platform::EventFlags;

bool keyPostingIsAvailable() {
    return platform::keyEvents().canPost();
}

void postKeyEvent(std::uint32_t keyCode, std::uint64_t flags,
                  platform::KeyEvents::Delivery delivered) {
    platform::keyEvents().postKeyEvent(keyCode, flags, std::move(delivered));
}

// Keeps only the six modifier bits listed here; any other bits in the event's flags are dropped
// before posting.
std::uint64_t cgEventFlags(std::uint64_t modifierFlags) {
    return modifierFlags & (Flag::CapsLock | Flag::Shift | Flag::Control | Flag::Option |
                            Flag::Command | Flag::Function);
}

std::uint64_t withoutLocks(std::uint64_t modifierFlags) {
    return modifierFlags & ~Flag::CapsLock;
}

// Gives true only when a key was queued for posting; false means the bar should handle the key
// itself.
bool forwardKeyEventToFrontmostApp(AppShell& shell, const std::function<bool()>& isTrusted) {
    platform::assertMainThread("forwardKeyEventToFrontmostApp");
    if (!isTrusted())
        return false;
    const std::optional<platform::CurrentEvent> event = platform::currentEvents().currentEvent();
    if (!event)
        return false;
    // A lock key changes no key's meaning here: with Caps Lock on, Ctrl+V is
    // still the field's paste and Ctrl+T still the browser's new tab.
    const std::uint64_t flags = withoutLocks(event->modifierFlags);
    const std::uint64_t independent = flags & Flag::DeviceIndependentMask;
    // Checked on the lock-free flags, so an unmodified key, even with Caps Lock on, stays in the
    // field.
    if (flags == 0)
        return false;
    // Function is allowed only alone; Function combined with any other modifier stays in the bar.
    if ((flags & Flag::Function) && independent != Flag::Function)
        return false;
    const QString& characters = event->charactersIgnoringModifiers;
    // Return, with any modifiers, stays with the bar, which runs rows with it.
    if (characters == QStringLiteral("\r"))
        return false;
    if (independent == Flag::Command && commandBarReservedKeys().contains(characters))
        return false;
    if (independent == (Flag::Command | Flag::Shift) &&
        characters.compare(QStringLiteral("z"), Qt::CaseInsensitive) == 0)
        return false; // the field's redo
    // The settings shortcut is acted on here but still counts as not forwarded.
    if (independent == Flag::Command && settingsShortcutKeys().contains(characters)) {
        shell.showSettingsWindow();
        return false;
    }
    if (independent == Flag::Control && commandBarControlKeys().contains(characters))
        return false;

    const std::uint32_t keyCode = event->keyCode;
    // Built from the original flags, not `flags`, so Caps Lock ignored in the checks above is
    // still posted when on.
    const std::uint64_t postedFlags = cgEventFlags(event->modifierFlags);
    // Queued on the main queue instead of posted during this call; the function returns true
    // before the key is actually sent.
    platform::runOnMain([keyCode, postedFlags] { postKeyEvent(keyCode, postedFlags); });
    return true;
}

} // namespace corvane
