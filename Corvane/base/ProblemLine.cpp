#include "base/ProblemLine.h"

namespace corvane {

ProblemLine::ProblemLine(QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText); // the reason comes from the system
    setWordWrap(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(0xd7, 0x3a, 0x2f));
    setPalette(palette);
    hide();
}

void ProblemLine::showProblem(const QString& text) {
    setText(text);
    if (parentWidget() || text.isEmpty()) // shown without a parent it would be a window
        setVisible(!text.isEmpty());
}

} // namespace corvane
