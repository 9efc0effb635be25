#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

/// The distinct words of `text`: pieces between single U+0020 spaces, empty
/// pieces dropped; pieces that are canonically equivalent count once (the
/// first one is kept, case is kept). Tabs and line breaks do not separate.
/// The order is unspecified; callers combine the words with AND. Changes no
/// character.
QStringList queryWords(const QString& text);

} // namespace corvane
