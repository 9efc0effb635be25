#pragma once

#include <QString>
#include <QStringView>

namespace corvane {

/// Text operations as a JavaScript engine performs them on its strings, which
/// are sequences of UTF-16 code units: the fuzzy search must see exactly the
/// texts the published search library sees.

/// `text.toLowerCase()`: the full Unicode lower-case mapping of the root
/// locale, context rules included (a final capital sigma becomes "ς", "İ"
/// becomes "i" and a combining dot above), so the length may change. Unpaired
/// surrogates stay as they are. Done by ICU, as the engine does it.
QString scriptLowerCase(QStringView text);

/// Whether `text.trim()` is empty: every code unit is white space or a line
/// terminator in the script language's sense (tab, vertical tab, form feed,
/// space, no-break space, byte order mark, the space separators of Unicode,
/// line feed, carriage return, and the line and paragraph separators).
bool isScriptBlank(QStringView text);

} // namespace corvane
