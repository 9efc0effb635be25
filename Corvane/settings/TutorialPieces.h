#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace corvane {

/// The pieces of the quick-start and tips pages.

/// "Welcome to Corvane" (32 points, thin) over "A command palette for your
/// browsers." (22 points, medium weight, secondary). Point sizes are scaled
/// by the desktop's body font against a 13-point body, so the pages keep
/// their proportions on any desktop.
QWidget* makeTutorialHeader(QWidget* parent);
/// A section heading, 22 points, medium weight, 4 points above and below.
QLabel* makeTutorialSectionTitle(const QString& title, QWidget* parent);
/// One bulleted line whose text wraps and can be selected and copied; with
/// `markdown`, inline Markdown (bold) is drawn.
QWidget* makeListItem(const QString& text, QWidget* parent, bool markdown = false);
/// A right-aligned "Done" button that answers Return and runs `done`.
QWidget* makeDoneRow(QWidget* page, std::function<void()> done);

/// How far list lines reach left of the page's column, so their bullets hang.
inline constexpr int listItemHang = 13;
/// The page's padding on its sides.
inline constexpr int tutorialPadding = 30;
/// The page's padding above and below: less than at the sides, so that the
/// quick start's rows, with their explanations, fit its fixed height.
inline constexpr int tutorialVerticalPadding = 20;
/// Space between the page's parts, and under the list.
inline constexpr int tutorialSpacing = 10;
/// Space between the lines of a list.
inline constexpr int tutorialListSpacing = 8;
/// Space under the header.
inline constexpr int tutorialHeaderPadding = 4;
/// Space between the quick start's set-up rows.
inline constexpr int tutorialRowSpacing = 16;

} // namespace corvane
