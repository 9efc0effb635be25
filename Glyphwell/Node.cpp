/*
 * Makes sidebar entries from categories, taking each entry's icon and title from Symbol.
 */
#include "Node.h"

namespace glyphwell {

Node Node::forCategory(Symbol::Category category) {
    return Node{QString(), Symbol::symbolName(category), Symbol::title(category), category, {}};
}

} // namespace glyphwell
