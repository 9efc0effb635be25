#pragma once

namespace menuloom {

/// Which menu items a reading lists besides the enabled primary ones.
struct ResultConfiguration final {
    /// List disabled items too.
    bool includeDisabled = false;
    /// List alternate items: the ones a menu shows in place of another item
    /// while a modifier key is held.
    bool includeAlternates = false;
};

} // namespace menuloom
