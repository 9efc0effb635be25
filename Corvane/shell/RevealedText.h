#pragma once

#include <QString>

namespace corvane {

/// `text` with each bidirectional control character (the embeddings,
/// overrides and isolates, and the invisible direction marks) written out as
/// "[U+202E]", so that downloaded text cannot reorder what the user reads:
/// "Fetch\u202eTXT.exe" shows as "Fetch[U+202E]TXT.exe", not as "Fetchexe.TXT".
QString revealingBidiControls(const QString& text);

} // namespace corvane
