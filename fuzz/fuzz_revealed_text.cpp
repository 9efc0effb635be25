// Downloaded text as the install dialog shows it: every hidden character
// written out, long runs of blanks and marks counted, and a long text cut to
// its beginning. Input: one byte, the most characters to show (times 16),
// then the text as UTF-16 (so unpaired surrogates come too).

#include "FuzzInput.h"
#include "shell/RevealedText.h"

#include <QList>

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const qsizetype mostShown = qsizetype(data[0]) * 16;
    const QString text(reinterpret_cast<const QChar*>(data + 1), qsizetype((size - 1) / 2));
    const QList<uint> codePoints = QStringView(text).toUcs4();
    for (const LineBreaks breaks : {LineBreaks::Keep, LineBreaks::Reveal}) {
        const QString whole = revealingHiddenCharacters(text, breaks);
        // Nothing hidden is left to hide anything.
        for (const QChar unit : whole) {
            fuzz::expect(unit.category() != QChar::Other_Format);
        }
        // The beginning is the whole's beginning, and the rest is counted.
        const RevealedExcerpt excerpt = revealedExcerpt(text, breaks, mostShown);
        fuzz::expect(whole.startsWith(excerpt.shown));
        fuzz::expect(excerpt.moreCharacters >= 0 && excerpt.moreCharacters <= codePoints.size());
        fuzz::expect(excerpt.moreCharacters == 0 || excerpt.shown.size() >= mostShown);
    }
    return 0;
}
