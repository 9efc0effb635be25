#pragma once

#include <QLabel>

namespace corvane {

/// A line of red, wrapping plain text above a pane's content that tells of a
/// problem with what the user just did (a change that could not be saved);
/// hidden while there is none.
class ProblemLine : public QLabel {
public:
    explicit ProblemLine(QWidget* parent = nullptr);

    /// Shows `text`; an empty text hides the line.
    void showProblem(const QString& text);
};

} // namespace corvane
