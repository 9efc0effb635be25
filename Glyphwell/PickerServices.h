#pragma once

namespace corvane {
class SymbolImages;
}

namespace glyphwell {

class SymbolCatalogue;

/// What the picker's panes use from outside: the symbol images they draw and
/// the catalogue they list. Both outlive every picker made with them.
struct PickerServices {
    const corvane::SymbolImages& images;
    const SymbolCatalogue& catalogue;
};

} // namespace glyphwell
